// The record trim of the trim pass: leading and trailing blanks go, and
// every run of blanks is squeezed to one blank, or to none where it touches
// a separator.  String literals and DATA statements keep their blanks,
// because the running program sees them.
#pragma once

#include <string>
#include <string_view>

namespace kv::plain {

// The 14 characters next to which a blank never matters to the
// interpreter: : , ( ) * + - \ ; = ^ < > /
bool is_separator(char c);

// Where the record's first statement starts: after the first blank (and
// the blanks behind it) in a record led by a digit, at the first non-blank
// character otherwise.  -1 when the record holds no statement there.
int first_statement_start(std::string_view record);

// True when the first "DATA " of the record, in any letter case, is its
// first statement.  Such a record is not squeezed at all.
bool starts_with_data_statement(std::string_view record);

// The squeezed copy of `record`.  Outside string literals and DATA
// statements, a run of blanks next to a separator disappears and any other
// run becomes one blank.
std::string squeeze(std::string_view record);

// Trims the record in place: leading blanks, trailing blanks (the line end
// is not a blank, so the blanks in front of it are left to the squeeze),
// then the squeeze unless the first statement is DATA.
void trim_record(std::string& record);

}  // namespace kv::plain
