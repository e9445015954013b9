#include "renum/rewrite.h"

#include "common/basic_text.h"
#include "common/text.h"

namespace kv::renum {

namespace {

std::size_t line_length(std::string_view line) {
  return line.ends_with('\n') ? line.size() - 1 : line.size();
}

}  // namespace

bool grows_past_longest_line(std::string_view before, std::string_view after) {
  return line_length(after) > kLongestLine &&
         line_length(before) <= kLongestLine;
}

// A line keeps its number text as written when the number stays: only
// numbers that change are rewritten.  An un-numbered line gets a blank
// behind its number, unless it begins with one (kv-plain leaves it there),
// and gives up blanks for it where it would pass the longest line.
// Returns where the record's text is copied from.
std::size_t Rewriter::add_number(std::string_view record, std::int32_t number,
                                 std::string& out) const {
  const std::optional<WrittenNumber> written = written_number(record);
  if (written && *written->value == number) {
    out.append(record.substr(0, written->end));
    return written->end;
  }
  out += std::to_string(number);
  if (written) return written->end;
  if (record[0] != ' ') out += ' ';
  return blanks_given_up(record, out.size());
}

// The number to write in place of a reference, or none when it stays.
std::optional<std::int32_t> Rewriter::renumbered(std::string_view record,
                                                 const LineReference& reference,
                                                 std::int32_t in_line) {
  if (reference.zero_names_no_line) return std::nullopt;
  if (reference.line != kNoSuchLine) {
    if (const auto target = numbering_.new_number(reference.line)) {
      if (*target == reference.line) return std::nullopt;
      return target;
    }
  }
  if (reference.boundary != ErlBoundary::kNone)
    return moved_boundary(reference);
  reports_.push_back(undefined_line_report(
      record.substr(reference.start, reference.end - reference.start),
      in_line));
  return std::nullopt;
}

// A boundary between the lines before some line and the ones from it on
// stays where it is as long as it still falls between their new numbers.
// Otherwise it names one of the two lines, the way the comparison reads:
// ERL >= 170 and ERL < 170 with the line at it, ERL > 160 and ERL <= 160
// with the line before it.
std::optional<std::int32_t> Rewriter::moved_boundary(
    const LineReference& reference) const {
  // Past every line number, it stays past every new one.
  if (reference.line == kNoSuchLine) return std::nullopt;
  const bool from = reference.boundary == ErlBoundary::kFromNumber;
  const std::int32_t threshold = from ? reference.line : reference.line + 1;
  const Numbering::Boundary lines = numbering_.boundary(threshold);
  if ((!lines.below || *lines.below < threshold) &&
      (!lines.from || threshold <= *lines.from))
    return std::nullopt;
  if (from) return lines.from ? *lines.from : *lines.below + 1;
  return lines.below ? *lines.below : *lines.from - 1;
}

std::string Rewriter::rewrite(std::string_view record) {
  const std::int32_t number = numbering_.number_of_line(next_line_++);
  const std::optional<WrittenNumber> written = written_number(record);
  const std::size_t text = written ? written->end : 0;
  std::string out;
  out.reserve(record.size() + 8);
  std::size_t copied = add_number(record, number, out);
  bool unclear = false;
  for (const LineReference& reference : find_references(record, text)) {
    if (reference.unclear) {
      // One report for the line, where its first such number stands.
      if (!unclear)
        reports_.push_back(
            format("ERL comparison not renumbered in %d", number));
      unclear = true;
      continue;
    }
    const std::optional<std::int32_t> target =
        renumbered(record, reference, number);
    if (!target) continue;
    out.append(record.substr(copied, reference.start - copied));
    out += std::to_string(*target);
    copied = reference.end;
    ++changed_;
  }
  out.append(record.substr(copied));
  return out;
}

}  // namespace kv::renum
