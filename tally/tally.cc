#include "tally/tally.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#include "common/basic_text.h"
#include "common/text.h"

namespace kv::tally {

namespace {

// Whether a line starting with `first` may be plain: none that starts so
// is empty or numbered, or loses anything at its start.
bool starts_plainly(char first) {
  return first != ' ' && first != '\t' && first != '\r' && first != '\0' &&
         first != '\n' && !is_digit(first);
}

// The line number given last, with its blank, as the bytes written in
// front of a line, held in one word: most lines take the number after the
// one before, which changes only the last digit, where writing each number
// out took a division for every digit.  A word and not an array of bytes:
// the eight bytes read whole right after one of them had changed in memory
// waited for that change at every line.
class NumberText {
 public:
  // A number of the five digits at most that line numbers have.
  explicit NumberText(std::int32_t number) { write(number); }

  // To `number`, the one after the number held.
  void count_up(std::int32_t number) {
    const unsigned last_digit = 8 * static_cast<unsigned>(count_ - 1);
    if (((bytes_ >> last_digit) & 0xFF) != '9')
      bytes_ += std::uint64_t{1} << last_digit;
    else
      write(number);  // a carry
  }

  // Writes the digits and the blank at `at`, which has room for eight
  // bytes whatever the number's length; returns the end of the blank.
  char* put_with_blank(char* at) const {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, &bytes_, sizeof bytes_);
    } else {
      for (int i = 0; i <= count_; ++i)
        at[i] = static_cast<char>(bytes_ >> (8 * i));
    }
    return at + count_ + 1;
  }

 private:
  void write(std::int32_t number) {
    assert(number >= 0 && number <= 99999);
    char text[6];
    char* const end = std::to_chars(text, text + 5, number).ptr;
    *end = ' ';
    count_ = static_cast<int>(end - text);
    bytes_ = 0;
    for (int i = count_; i >= 0; --i)
      bytes_ = bytes_ << 8 | static_cast<unsigned char>(text[i]);
  }

  // Byte i the number's i-th digit, the blank behind the last.
  std::uint64_t bytes_ = 0;
  int count_ = 0;
};

// The first LF or tab of the bytes from each position asked for, found
// among 64 bytes marked at once: a line's LF and its tabs are found in
// one look at its bytes, where a search for each took two, and the end of
// each search was a branch mispredicted at every line.  The positions asked
// for only go forward.
class LineEndsAndTabs {
 public:
  explicit LineEndsAndTabs(std::string_view bytes) : bytes_(bytes) {}

  // The position of the first LF or tab from `from` on, or the size.
  std::size_t first_from(std::size_t from) {
    for (;;) {
      if (from - start_ < 64) {
        const std::uint64_t ahead =
            marks_ & (~std::uint64_t{0} << (from - start_));
        if (ahead != 0)
          return start_ + static_cast<std::size_t>(__builtin_ctzll(ahead));
        from = start_ + 64;
      }
      if (bytes_.size() - std::min(from, bytes_.size()) < 64)
        return first_among_rest(from);
      start_ = from;
      marks_ = bytes_among_64<'\n', '\t'>(bytes_.data() + from);
    }
  }

 private:
  // Fewer than 64 bytes are left: looked at one by one.
  std::size_t first_among_rest(std::size_t from) const {
    for (; from < bytes_.size(); ++from)
      if (bytes_[from] == '\n' || bytes_[from] == '\t') return from;
    return bytes_.size();
  }

  std::string_view bytes_;
  // The marks of the 64 bytes from start_; none marked yet at first, as
  // from - start_ is then at least 64 for every position.
  std::size_t start_ = static_cast<std::size_t>(-64);
  std::uint64_t marks_ = 0;
};

}  // namespace

std::size_t Renumberer::number_plain_lines(std::string_view bytes,
                                           std::size_t from, PlainText& out,
                                           long& numbered) {
  // The most that a number and its blank take in front of a line, with
  // the room that writing them as eight bytes takes.  A line that starts
  // plainly has no blank to give up for it, however long it is.
  constexpr std::size_t kMostInFront = 8;
  const char* const at = bytes.data();
  char* put = out.room.data() + out.used;
  char* const room_end = out.room.data() + out.room.size();
  std::int32_t number = previous_.value_or(0);
  if (number >= kLastLineNumber) return from;  // a number too long to count
  NumberText number_text(number);
  LineEndsAndTabs stops(bytes);
  // The line end's bytes, both stored behind each line and those of a
  // line end of one byte counted: no branch on its kind.
  const std::string_view line_end = line_end_bytes(out.line_end);
  const char line_end_pair[2] = {line_end[0], line_end.back()};
  while (from < bytes.size() && starts_plainly(at[from]) &&
         number < kLastLineNumber) {
    const std::size_t lf = stops.first_from(from);
    // The last line, without a line end, or a line with a tab.
    if (lf == bytes.size() || at[lf] == '\t') break;
    // The line's text: the record but its LF, the CR before it dropped.
    const std::size_t length = lf - from - (at[lf - 1] == '\r' ? 1 : 0);
    if (static_cast<std::size_t>(room_end - put) < length + kMostInFront + 2)
      break;
    number_text.count_up(++number);
    put = number_text.put_with_blank(put);
    std::memcpy(put, at + from, length);
    put += length;
    put[0] = line_end_pair[0];
    put[1] = line_end_pair[1];
    put += line_end.size();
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
  // The interpreter would not load the program, and the lines behind would
  // be numbered past it too.
  if (*number > kLastLineNumber) return refused(Outcome::kNumberedPast);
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
  if (record[0] != ' ') number_[length++] = ' ';
  const std::size_t given_up = blanks_given_up(record, length);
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
