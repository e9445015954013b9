// A program saved in the interpreter's tokenized form (first byte 0xFF),
// read into its lines.  Each line's record is a pointer to the next line
// in the interpreter's memory, the line number and the tokenized text up
// to a 00; a pointer of 00 00 ends the program, and whatever follows it is
// no part of it.
//
// The records are read one after the other: the pointers say where the
// lines sat in the memory of the interpreter that saved them, not where
// they are in the file.  A line's text ends at the first 00 that is no
// byte of a number: a number's bytes may hold a 00, and the interpreter
// steps over them whole wherever they stand, in a string or a comment too,
// so that every line ends where the interpreter finds its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "list/tokenized_program.h"

namespace kv::list {

inline constexpr unsigned char kTokenizedMark = 0xFF;
inline constexpr unsigned char kProtectedMark = 0xFE;

struct TokenizedFileError {
  enum class Kind {
    kEmpty,         // no byte at all
    kNotTokenized,  // the first byte is no 0xFF
    kProtected,     // a protected program (0xFE), which is not decoded
    kTruncated,     // the file ends inside a line's record
    kNoEnd,         // the file ends behind a line, without the 00 00 end
    kOutOfOrder,    // a line number not above the one before it
  };
  Kind kind;
  // The number of the line whose record was being read, when it was read.
  std::optional<std::uint16_t> line;
  // The number of the last line read whole, if any.
  std::optional<std::uint16_t> previous;
  bool operator==(const TokenizedFileError&) const = default;
};

struct TokenizedFile {
  TokenizedProgram program;
  std::optional<TokenizedFileError> error;  // then the program is incomplete
};

TokenizedFile read_tokenized_file(std::string_view bytes);

}  // namespace kv::list
