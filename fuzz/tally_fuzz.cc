// kv-tally's numbering over any text.  The promises: every record that
// carries text is written once, as it was read (tabs outside strings made
// blanks) and behind the number it is given when it has none; the numbers
// written rise and a number given never passes the last line; the run stops
// at the first record refused; what it wrote numbers again to itself; and
// the result file ends with the end marker; and the plain lines numbered
// straight from the bytes of whole lines, as kv-tally reads the rest of its
// input, give what one record after another gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/basic_text.h"
#include "common/files.h"
#include "common/record_batch.h"
#include "common/text.h"
#include "fuzz/fuzz_support.h"
#include "tally/tally.h"

namespace {

using namespace kv;
using namespace kv::tally;
using kv::fuzz::expect;

// Whether `text` is the record as read: its leading carriage returns gone
// and tabs made blanks, no other byte changed.  Of an un-numbered record
// that would pass the line limit with its number, leading blanks may go,
// as many as it takes.
bool is_record_as_read(std::string_view record, const Numbered& numbered) {
  record = without_leading_carriage_returns(record);
  const std::string_view text = numbered.text;
  if (record.size() < text.size()) return false;
  const std::size_t given_up = record.size() - text.size();
  for (std::size_t i = 0; i < record.size(); ++i) {
    const char written = i < given_up ? ' ' : text[i - given_up];
    if (record[i] != written && !(record[i] == '\t' && written == ' '))
      return false;
  }
  if (given_up == 0) return true;
  const std::size_t length =
      numbered.number.size() + text.size() - (text.ends_with('\n') ? 1 : 0);
  return !numbered.number.empty() &&
         (length == kLongestLine || !text.starts_with(' '));
}

// The number a written record starts with (behind blanks).
std::int64_t written_number(std::string_view written) {
  std::size_t at = skip_blanks(written, 0);
  std::int64_t number = 0;
  for (; at < written.size() && is_digit(written[at]) && number < (1LL << 40);
       ++at)
    number = number * 10 + (written[at] - '0');
  return number;
}

// The records written, until the first refused one.
std::vector<std::string> numbered_records(
    const std::vector<std::string>& records) {
  Renumberer renumberer;
  std::vector<std::string> written;
  std::int64_t previous = -1;
  for (const std::string& record : records) {
    const Numbered numbered = renumberer.number(record);
    if (numbered.outcome == Outcome::kDropped) {
      expect(is_empty_record(numbered.record),
             "only a record that carries nothing is dropped", record);
      continue;
    }
    if (numbered.outcome != Outcome::kWritten) break;
    expect(is_record_as_read(record, numbered),
           "a record is written as it was read",
           record + "became\n" + std::string(numbered.text));
    const std::string line =
        std::string(numbered.number) + std::string(numbered.text);
    const std::int64_t number = written_number(line);
    expect(number > previous, "the numbers written rise", line);
    if (!numbered.number.empty()) {
      expect(number == previous + 1 || (previous < 0 && number == 1),
             "an un-numbered record takes the number before it plus one", line);
      expect(number <= kLastLineNumber,
             "a number given never passes the last line", line);
    }
    previous = number;
    written.push_back(line);
  }
  return written;
}

// What a run writes, in the result file's form, up to the first record
// refused, read one record after another (`least` 0) or, behind the first
// record, in whole lines of `least` bytes and more with `room` for the
// plain lines' text.
std::string written_text(const std::string& path, std::size_t least,
                         std::size_t room) {
  Renumberer renumberer;
  std::string text;
  const auto take = [&](std::string_view record) {
    const Numbered numbered = renumberer.number(record);
    if (numbered.outcome == Outcome::kDropped) return true;
    if (numbered.outcome != Outcome::kWritten) return false;
    append_file_record(text, numbered.number, LineEnd::kCrLf);
    append_file_record(text, numbered.text, LineEnd::kCrLf);
    return true;
  };
  SourceFile source;
  expect(source.open(path), "the input file opens");
  std::string_view record;
  if (!source.read_record(record) || !take(record)) return text;
  if (least == 0 || !source.lines_end_at_lf()) {
    while (source.read_record(record) && take(record)) {
    }
    return text;
  }
  RecordBatch lines;
  PlainText plain{std::string(room, '\0')};
  long numbered = 0;
  const auto flush = [&] {
    text.append(plain.text());
    plain.used = 0;
  };
  // A refused record ends the run there, as the program's failure does.
  struct Refused {};
  bool ends_data = false;
  try {
    while (source.read_lines(lines, least, ends_data)) {
      number_lines(renumberer, lines.data(), lines.bytes(), plain, numbered,
                   flush, [&](std::string_view other) {
                     if (!take(other)) throw Refused{};
                   });
      flush();
      lines.reuse(0);
    }
  } catch (const Refused&) {
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> records;
  if (!fuzz::text_program(fuzz::text_of(data, size), records)) return 0;
  const std::vector<std::string> written = numbered_records(records);
  const std::vector<std::string> again = numbered_records(written);
  expect(again == written, "a numbered result numbers again to itself",
         fuzz::joined(written) + "became\n" + fuzz::joined(again));
  fuzz::expect_result_file(written);

  const std::string path = fuzz::input_path(fuzz::text_of(data, size));
  const std::string one_by_one = written_text(path, 0, 0);
  const std::size_t least = size % 61 + 1;
  const std::size_t room = size % 300 + 8;
  expect(written_text(path, least, room) == one_by_one,
         "plain lines numbered from whole lines are what one record after "
         "another gives",
         one_by_one);
  return 0;
}
