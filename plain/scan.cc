#include "plain/scan.h"

#include "common/text.h"

namespace kv::plain {

namespace {

// Converts the run of digits at `pos` (there is at least one), makes it the
// current line number and enters it; returns the position behind the run.
std::size_t take_number(std::string_view record, std::size_t pos,
                        ScanState& state) {
  std::size_t end = pos;
  while (end < record.size() && is_digit(record[end])) ++end;
  state.current_line = to_number(record.substr(pos, end - pos));
  note_reference(state);
  return end;
}

}  // namespace

void note_reference(ScanState& state) {
  state.references.add(state.current_line);
}

void read_single_number(std::string_view record, std::size_t start,
                        ScanState& state) {
  std::size_t pos = start;
  while (pos < record.size() && record[pos] == ' ') ++pos;
  if (pos < record.size() && is_digit(record[pos]))
    take_number(record, pos, state);
}

void read_number_list(std::string_view record, std::size_t start,
                      ScanState& state) {
  std::size_t pos = start;
  for (;;) {
    while (pos < record.size() && (record[pos] == ' ' || record[pos] == ','))
      ++pos;
    if (pos >= record.size() || !is_digit(record[pos])) return;
    pos = take_number(record, pos, state);
    if (pos >= record.size() || (record[pos] != ' ' && record[pos] != ','))
      return;
    ++pos;
  }
}

void scan_keywords(std::string_view record, std::size_t from,
                   ScanState& state) {
  for (const ReferenceKeyword& keyword : kReferenceKeywords) {
    for (std::size_t at = record.find(keyword.text, from);
         at != std::string_view::npos; at = record.find(keyword.text, at + 1)) {
      const std::size_t behind = at + keyword.text.size();
      if (keyword.takes_list)
        read_number_list(record, behind, state);
      else
        read_single_number(record, behind, state);
    }
  }
}

}  // namespace kv::plain
