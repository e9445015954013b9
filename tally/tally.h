// Numbering the un-numbered records of a BASIC text again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/basic_text.h"
#include "common/files.h"
#include "common/record_batch.h"
#include "common/text.h"

namespace kv::tally {

enum class Outcome {
  kWritten,       // the record is written, with the number given to it
  kDropped,       // the record carries nothing and is not written
  kNumberAlone,   // a numbered record with nothing behind its number
  kOutOfOrder,    // its number is not above the number before it
  kPastLastLine,  // its new number would pass the last line BASIC takes
  kNumberedPast,  // its own number passes the last line BASIC takes
  kTooLarge,      // its own number is too large to hold
};

// The highest line number the interpreter accepts (see basic_text.h).
inline constexpr std::int32_t kLastLineNumber = kHighestLine;

// What becomes of one record.  The views last until the next record.
struct Numbered {
  Outcome outcome = Outcome::kDropped;
  // The record as read: the carriage returns at its start dropped, its
  // tabs outside string literals made blanks.
  std::string_view record;
  // What is written, one after the other: the number given to an
  // un-numbered record with the blank behind it (empty for a numbered
  // one), and the record's text behind it.
  std::string_view number;
  std::string_view text;
};

// Room for the text of plain lines in the result file's form, with its
// line ends: its size is the room, and `used` bytes of it are filled.
struct PlainText {
  std::string room;
  std::size_t used = 0;
  LineEnd line_end = LineEnd::kCrLf;
  std::string_view text() const { return {room.data(), used}; }
};

// Gives each un-numbered record the number of the record before it plus one
// (the first one 1), and checks that the numbers of numbered records rise.
class Renumberer {
 public:
  Numbered number(std::string_view record);
  // The same for a record of its own: `record` becomes the record as read,
  // and `out` what is written.
  Outcome number(std::string& record, std::string& out);
  // Numbers the lines of the kind that most lines are, among the bytes of
  // whole lines as the file holds them (SourceFile::read_lines), from
  // `from` on: each gets what `number` gives its record, in the result
  // file's form, behind the text in `out`.  A plain line has a line end
  // and no number, starts with neither a blank, a tab, a CR nor a NUL, and
  // holds no tab.  Stops at the first other line, or where `out` has no
  // room for the next, and returns where it stopped; `numbered` counts the
  // lines numbered.
  std::size_t number_plain_lines(std::string_view bytes, std::size_t from,
                                 PlainText& out, long& numbered);

 private:
  Numbered give_number(std::string_view record);

  std::optional<std::int32_t> previous_;  // none before the first line
  std::string copy_;    // a record whose tabs had to go
  char number_[12];     // the number given, and its blank
};

// Numbers every record that the bytes of whole lines at `at` make, as the
// file holds them (SourceFile::read_lines), in order, as `number` would one
// by one: the plain lines through number_plain_lines into `plain`
// (`numbered` counts them); before any other record `flush()` takes the
// text of those before it, and then `other(record)` takes the record, cut
// as the file reader cuts it.  Only the data's last line has no line end.
template <class Flush, class Other>
void number_lines(Renumberer& renumberer, char* at, std::size_t size,
                  PlainText& plain, long& numbered, Flush&& flush,
                  Other&& other) {
  const std::string_view bytes(at, size);
  for (std::size_t from = 0; from < size;) {
    const std::size_t stopped =
        renumberer.number_plain_lines(bytes, from, plain, numbered);
    if (stopped == size) return;
    flush();
    if (stopped != from) {  // perhaps only for want of room
      from = stopped;
      continue;
    }
    const std::size_t lf = find_byte(bytes, '\n', from);
    const std::string_view record =
        lf < size ? line_record(at, from, lf) : last_record(at, from, size);
    from = lf < size ? lf + 1 : size;
    if (!record.empty()) other(record);
  }
}

}  // namespace kv::tally
