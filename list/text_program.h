// A text program read as the interpreter's LOAD reads one: each line is
// taken as if typed in, its number read and its body tokenized; the lines
// are kept in the order of their numbers, a line typed again under a
// number replaces the one before, and a number alone removes its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "list/tokenized_program.h"

namespace kv {
class SourceFile;
}

namespace kv::list {

enum class LoadError {
  kNone,
  kDirectStatement,     // a line without a line number
  kLineNumberTooLarge,  // a line numbered past 65529
  kUndefinedLine,       // a number alone, with no line of that number to remove
  kOverflow,            // a &H or &O constant past 65535
  kCantRead,            // the input ended at a read error
};

// What the interpreter says, where it refuses the line itself ("Direct
// statement in file", "Undefined line number", "Overflow"), and our own
// words for the rest.
std::string_view load_error_message(LoadError error);

struct LoadResult {
  // The lines in the order of their numbers; after an error, those read
  // before it.
  TokenizedProgram program;
  LoadError error = LoadError::kNone;
  // The record in error, without its line end, and its place in the file
  // (1 for the first record).
  std::string record;
  std::size_t record_number = 0;
  // The number of the last line read before the error; none when there
  // was none.
  std::optional<std::uint16_t> last_line;

  bool ok() const { return error == LoadError::kNone; }
};

// Takes the records one by one, for a driver that reads them itself.
class TextProgramLoader {
 public:
  // One record as the reader delivers it (a line feed at its end, if any,
  // is its line end).  False once a record has been refused: the result
  // then tells which and why, and further records are ignored.
  bool add(std::string_view record);
  // The data ended at a read error.
  void fail_read();
  // The lines read, in the order of their numbers, or the error.
  LoadResult finish();

 private:
  bool add_line(std::string_view line, std::string_view record);
  bool refuse(LoadError error, std::string_view record);

  std::map<std::uint16_t, std::string> lines_;
  LoadResult result_;
  std::size_t records_ = 0;
};

// Every record of an opened file.
LoadResult load_text_program(SourceFile& source);
// The lines of a string: records end at each line feed, as the reader
// delivers the lines of a file.
LoadResult load_text_program(std::string_view text);

}  // namespace kv::list
