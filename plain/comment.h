// Where a comment begins in a BASIC record.  The comment removal of /C, the
// comment-line test of the trim pass and pass 1, which passes over comment
// lines, share this one rule, so that they cut, move or skip exactly what
// BASIC itself treats as a comment:
//
//  - an apostrophe starts a comment anywhere outside a string literal;
//  - a REM form starts one only at the start of a statement: the first
//    non-blank character of the record's text, or the first non-blank
//    character after a colon, THEN or ELSE outside string literals;
//  - REM is the word REM only where the character after it is not a
//    letter, a digit or a period: the interpreter reads REMX, REM1, REM.X
//    and REMARK as names (REMARK=5 assigns to one), while REM$, REM- and
//    REM( begin comments.
//
// Comment forms are matched exactly as they stand in the text given: pass an
// upper-cased copy to recognise forms written in lower case (the trim pass
// does; /C does not, so lower-case comments are kept).  The words that give
// a record its statement structure (THEN, ELSE, DATA) are recognised in any
// letter case: BASIC reads "then" as THEN, and taking the items of a
// lower-case "data" statement for code would cut data.
//
// A string literal runs from a double quote to the next one or, when there
// is none, to the end of the record, as BASIC reads it.  The items of a DATA
// statement (up to the next colon outside quotes) are data, never comments.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/basic_text.h"

namespace kv::plain {

// The comment forms in the order that decides between forms starting at the
// same position ("REM:" and "REM " before "REM"): the form is what /C keeps
// of a comment.
inline constexpr std::array<std::string_view, 4> kCommentForms = {
    "REM:", "REM ", "REM", "'"};

// Compiler metacommands live in comments; a record holding one keeps its
// comment.
inline constexpr std::array<std::string_view, 10> kMetacommands = {
    "$INCLUDE", "$LINESIZE", "$LIST", "$OCODE",    "$PAGE",
    "$PAGEIF",  "$PAGESIZE", "$SKIP", "$SUBTITLE", "$TITLE"};

// A comment found in a record: where its form starts, and which form it is
// (one of kCommentForms).
struct Comment {
  std::size_t position = 0;
  std::string_view form;
  bool operator==(const Comment&) const = default;
};

// Whether a comment form may begin with `c`: every character of a record's
// code is tried, and few begin one.
inline bool may_begin_comment(char c) {
  for (std::string_view form : kCommentForms)
    if (form[0] == c) return true;
  return false;
}

// The form (first in table order) that validly starts a comment at `pos` of
// `text`, or none.  `statement_start` tells whether `pos` is the start of a
// statement; the caller knows that `pos` is outside string literals.
std::optional<std::string_view> comment_form_at(std::string_view text,
                                                std::size_t pos,
                                                bool statement_start);

// The comment of a record: the first position, scanning from `from` (the
// start of the record's text, a statement start), where a comment validly
// begins.  Everything behind a comment start is comment text, so only the
// first one counts.  Takes the text as it is (see above on letter case).
std::optional<Comment> find_comment(std::string_view record, std::size_t from);
// The same from the record's text start.
std::optional<Comment> find_comment(std::string_view record);

// Whether the statement that starts at `first_statement` (the first
// non-blank character of the statement) is a comment.  Takes the text as it
// is; the trim pass passes an upper-cased copy.
bool first_statement_is_comment(std::string_view record,
                                std::size_t first_statement);

// Whether any metacommand occurs anywhere in the text (exact match).
bool holds_metacommand(std::string_view text);

}  // namespace kv::plain
