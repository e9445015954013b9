// A program in the interpreter's tokenized form, line by line: what a
// tokenized file holds once its records are read, and what a text program
// becomes once its lines are tokenized.  The listing and the saving of a
// program both start from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::list {

struct TokenizedLine {
  std::uint16_t number = 0;
  // The tokenized bytes between the line number and the 00 that ends the
  // line in a file, without that 00.
  std::string body;
  bool operator==(const TokenizedLine&) const = default;
};

// In the order of the line numbers, each number once.
using TokenizedProgram = std::vector<TokenizedLine>;

}  // namespace kv::list
