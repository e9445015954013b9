// A tokenized program written as the interpreter's SAVE writes it.
#pragma once

#include <string>

#include "list/tokenized_program.h"

namespace kv::list {

// The whole file, byte for byte: FF, then each line as a record of the
// address of the next record in the interpreter's memory, the line number,
// the body and 00; then the record 00 00 that ends the program, and the 1A
// that ends the file.  The program is laid out from the address where the
// interpreter keeps it; past 64 KiB the addresses wrap around, as they
// would in its 16 bits (the interpreter itself holds no program that big).
std::string save_tokenized(const TokenizedProgram& program);

}  // namespace kv::list
