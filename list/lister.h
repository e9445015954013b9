// A tokenized program listed as the interpreter's LIST shows it, and as its
// SAVE "...",A writes it: keywords spelled out with the blanks LIST puts
// around them, the bytes the tokenizer adds and LIST hides left out,
// numbers in their listed form, strings, comments and other bytes as they
// are stored.
//
// Where PC-BASIC, the interpreter the listings are held against, lists a
// line otherwise than the program holds it, kv-list lists what it holds:
//   - an ELSE not stored behind a colon (at the start of a line, or behind
//     a parenthesis): PC-BASIC drops the character listed before it, and at
//     the start of a line the E of ELSE;
//   - WHILE followed by more than the one + the tokenizer stores behind it:
//     PC-BASIC drops every + that follows WHILE;
//   - a byte of a string or comment that is also a number's token:
//     PC-BASIC lists it as that number, with the bytes behind it;
//   - a line whose text lists longer than 255 characters: PC-BASIC lists
//     its first 255 characters and drops the rest.
#pragma once

#include <string>

#include "list/tokenized_program.h"

namespace kv::list {

// The line as listed: its number, a blank (none when the text begins with
// a tab) and its text, without a line end.
std::string list_line(const TokenizedLine& line);

// Every line as SAVE "...",A writes it: each listed line and CR LF.  The
// end marker behind the last line is the writer's.
std::string list_program(const TokenizedProgram& program);

}  // namespace kv::list
