// A tokenized program written as the interpreter's SAVE writes it.
#pragma once

#include <string>

#include "list/tokenized_program.h"

namespace kv::list {

// The whole file, byte for byte: FF, then each line as a record of the
// address of the next record in the interpreter's memory (where it lays
// the program out), the line number, the body and 00; then the record
// 00 00 that ends the program, and the 1A that ends the file.  Addresses
// past 64 KiB wrap around, as they would in the interpreter's 16 bits.
std::string save_tokenized(const TokenizedProgram& program);

}  // namespace kv::list
