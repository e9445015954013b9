// A text program read as the interpreter's LOAD reads one: each record is a
// line typed in, its number read and its body tokenized; the lines are kept
// in the order of their numbers, and a line typed again under a number
// replaces the one before.
#pragma once

#include <cstddef>
#include <cstdint>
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
  kDirectStatement,   // a record without a line number: "Direct statement in file"
  kLineNumberTooLarge,  // a line numbered past 65529
  kCantRead,          // the input ended at a read error
};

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

// Reads the records one by one, as a driver that reads them itself hands
// them over.
class TextProgramLoader {
 public:
  // One record as the reader delivers it (a line feed at its end, if any,
  // is its line end).  False once a record has been refused: the result
  // then says which and why, and further records are ignored.
  bool add(std::string_view record);
  // Ends the input: the error to report when the data ended at a read
  // error.
  void fail_read();
  // The lines read, in the order of their numbers, or the error.
  LoadResult finish();

 private:
  struct Impl;
  LoadResult result_;
  std::size_t records_ = 0;
};

// Every record of an opened file.
LoadResult load_text_program(SourceFile& source);
// The lines of a string: records end at each line feed, and a carriage
// return right before one is dropped, as the reader delivers the lines of
// a file.
LoadResult load_text_program(std::string_view text);

}  // namespace kv::list
