#include "tally/tally.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#include "common/basic_text.h"
#include "common/text.h"

namespace kv::tally {

namespace {

std::size_t line_length(std::string_view record) {
  return record.ends_with('\n') ? record.size() - 1 : record.size();
}

// How many of the record's leading blanks go so that the line, with
// `number` in front of it, stays within the interpreter's line limit: none
// while it fits as it is, otherwise as many as it takes, down to none left.
// An indented line keeps its indentation wherever there is room for it.
std::size_t blanks_given_up(std::string_view record, std::size_t number) {
  const std::size_t blanks = skip_blanks(record, 0);
  const std::size_t separator = blanks == 0 ? 1 : 0;
  const std::size_t length = number + separator + line_length(record);
  if (length <= kLongestLine) return 0;
  return std::min(blanks, length - kLongestLine);
}

// Whether a line starting with `first` may be plain: none that starts so
// is empty or numbered, or loses anything at its start.
bool starts_plainly(char first) {
  return first != ' ' && first != '\t' && first != '\r' && first != '\0' &&
         first != '\n' && !is_digit(first);
}

// Puts the digits of `number` (above 0) at `at`; returns the end.
char* put_digits(char* at, std::int32_t number) {
  char digits[10];
  int count = 0;
  for (; number > 0; number /= 10)
    digits[count++] = static_cast<char>('0' + number % 10);
  while (count > 0) *at++ = digits[--count];
  return at;
}

}  // namespace

std::size_t Renumberer::number_plain_lines(std::string_view bytes,
                                           std::size_t from, PlainText& out,
                                           long& numbered) {
  // The most that a number and its blank take in front of a line.  A line
  // that starts plainly has no blank to give up for it, however long it is.
  constexpr std::size_t kMostInFront = 6;
  const char* const at = bytes.data();
  char* put = out.room.data() + out.used;
  char* const room_end = out.room.data() + out.room.size();
  std::int32_t number = previous_.value_or(0);
  while (from < bytes.size() && starts_plainly(at[from]) &&
         number < kLastLineNumber) {
    const std::size_t lf =
        from + find_byte(at + from, bytes.size() - from, '\n');
    if (lf == bytes.size()) break;  // the last line, without a line end
    // The line's text: the record but its LF, the CR before it dropped.
    const std::size_t length = lf - from - (at[lf - 1] == '\r' ? 1 : 0);
    if (find_byte(at + from, length, '\t') < length ||
        static_cast<std::size_t>(room_end - put) < length + kMostInFront + 2)
      break;
    put = put_digits(put, ++number);
    *put++ = ' ';
    std::memcpy(put, at + from, length);
    put += length;
    *put++ = '\r';
    *put++ = '\n';
    previous_ = number;
    ++numbered;
    from = lf + 1;
  }
  out.used = static_cast<std::size_t>(put - out.room.data());
  return from;
}

Numbered Renumberer::number(std::string_view read) {
  const std::string_view record = tabs_outside_strings_replaced(
      without_leading_carriage_returns(read), copy_);
  if (is_empty_record(record)) return {Outcome::kDropped, record, {}, {}};
  const LineNumberField field = line_number_field(record);
  if (field.empty()) return give_number(record);
  const auto refused = [&](Outcome outcome) {
    return Numbered{outcome, record, {}, {}};
  };
  const std::optional<std::int32_t> number = line_number_value(record);
  if (!number) return refused(Outcome::kTooLarge);
  if (field.end == record.size() || record[field.end] == '\n')
    return refused(Outcome::kNumberAlone);
  if (previous_ && *number <= *previous_) return refused(Outcome::kOutOfOrder);
  previous_ = number;
  return {Outcome::kWritten, record, {}, record};
}

Numbered Renumberer::give_number(std::string_view record) {
  if (previous_ >= kLastLineNumber)
    return {Outcome::kPastLastLine, record, {}, {}};
  previous_ = previous_ ? *previous_ + 1 : 1;
  const auto written = std::to_chars(std::begin(number_),
                                     std::end(number_) - 1, *previous_);
  std::size_t length = static_cast<std::size_t>(written.ptr - number_);
  const std::size_t given_up = blanks_given_up(record, length);
  if (record[0] != ' ') number_[length++] = ' ';
  return {Outcome::kWritten, record, std::string_view(number_, length),
          record.substr(given_up)};
}

Outcome Renumberer::number(std::string& record, std::string& out) {
  const Numbered numbered = number(std::string_view(record));
  std::string as_read(numbered.record);
  if (numbered.outcome == Outcome::kWritten) {
    out.assign(numbered.number);
    out.append(numbered.text);
  }
  record.swap(as_read);
  return numbered.outcome;
}

}  // namespace kv::tally
