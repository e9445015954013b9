/*
 * Turns program text into tokenized lines sorted by number. Both load functions feed records to a
 * TextProgramLoader: add cuts a record at its carriage returns, add_line stores, replaces or
 * removes one line in a map, and finish moves the map into the result. The first refusal is kept
 * in the result and stops further adding, while the lines read before it stay. finish empties the
 * loader, so it must come last.
 */
#include "list/text_program.h"

#include <utility>

#include "common/files.h"
#include "list/tokenizer.h"

namespace kv::list {
namespace {

constexpr std::uint32_t kHighestLineNumber = 65529;

bool is_white(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A tokenized body of nothing but blanks and tabs: the interpreter takes
// the line for its number alone.
bool is_blank(std::string_view body) {
  for (const char c : body)
    if (!is_white(c)) return false;
  return true;
}

}  // namespace

std::string_view load_error_message(LoadError error) {
  switch (error) {
    case LoadError::kNone:
      return "";
    case LoadError::kDirectStatement:
      return "Direct statement in file";
    case LoadError::kLineNumberTooLarge:
      return "Line number past 65529";
    case LoadError::kUndefinedLine:
      return "Undefined line number";
    case LoadError::kOverflow:
      return "Overflow";
    case LoadError::kCantRead:
      return "Can't read the file";
  }
  return "";
}

bool TextProgramLoader::add(std::string_view record) {
  if (!result_.ok()) return false;
  ++records_;
  if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
  // The interpreter ends a line at a carriage return too, and at a NUL the
  // rest of the line is lost.
  std::string_view rest = record;
  for (;;) {
    const std::size_t end = rest.find('\r');
    if (!add_line(rest.substr(0, end), record)) return false;
    if (end == std::string_view::npos) return true;
    rest.remove_prefix(end + 1);
  }
}

bool TextProgramLoader::add_line(std::string_view line,
                                 std::string_view record) {
  line = line.substr(0, line.find('\0'));
  std::size_t i = 0;
  while (i < line.size() && is_white(line[i])) ++i;
  if (i == line.size()) return true;  // no line at all
  if (!is_digit(line[i])) return refuse(LoadError::kDirectStatement, record);
  // The number: its digits, with blanks among them.
  std::uint32_t number = 0;
  for (;;) {
    number = number * 10 + static_cast<std::uint32_t>(line[i] - '0');
    // Checked at every digit, so the number is at most 65529 before a step and 655299 after it,
    // and a long row of digits cannot overflow 32 bits.
    if (number > kHighestLineNumber)
      return refuse(LoadError::kLineNumberTooLarge, record);
    std::size_t next = i + 1;
    while (next < line.size() && is_white(line[next])) ++next;
    if (next == line.size() || !is_digit(line[next])) {
      // Goes just behind the last digit, not to the next character found, so that the blanks after
      // the number are still there to be judged below.
      i = i + 1;
      break;
    }
    i = next;
  }
  // The blank after the number, but for line 0, whose every blank the
  // interpreter keeps (its LIST leaves one out).
  if (number != 0 && i < line.size() && line[i] == ' ') ++i;
  std::optional<std::string> body = tokenize_line(line.substr(i));
  if (!body) return refuse(LoadError::kOverflow, record);
  const auto key = static_cast<std::uint16_t>(number);
  // Judged on the tokenized body, not on the text, since a character may be stored as a blank.
  if (is_blank(*body)) {
    if (lines_.erase(key) == 0)
      return refuse(LoadError::kUndefinedLine, record);
  } else {
    lines_.insert_or_assign(key, std::move(*body));
  }
  // A line removed by its bare number counts as read too.
  result_.last_line = key;
  return true;
}

bool TextProgramLoader::refuse(LoadError error, std::string_view record) {
  result_.error = error;
  result_.record = std::string(record);
  result_.record_number = records_;
  return false;
}

void TextProgramLoader::fail_read() {
  // A refusal that came first stays the error reported.
  if (result_.ok()) {
    result_.error = LoadError::kCantRead;
    result_.record_number = records_;
  }
}

LoadResult TextProgramLoader::finish() {
  result_.program.reserve(lines_.size());
  // The map runs in rising order of its keys, which gives the program its order with each number
  // once.
  for (auto& [number, body] : lines_)
    result_.program.push_back({number, std::move(body)});
  lines_.clear();
  return std::move(result_);
}

LoadResult load_text_program(SourceFile& source) {
  TextProgramLoader loader;
  std::string_view record;
  while (source.read_record(record))
    if (!loader.add(record)) break;
  if (source.read_failed()) loader.fail_read();
  return loader.finish();
}

LoadResult load_text_program(std::string_view text) {
  TextProgramLoader loader;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line feed stays with its record, as add expects; a last record without one runs to the
    // end.
    const std::size_t length =
        end == std::string_view::npos ? text.size() : end + 1;
    if (!loader.add(text.substr(0, length))) break;
    text.remove_prefix(length);
  }
  return loader.finish();
}

}  // namespace kv::list
