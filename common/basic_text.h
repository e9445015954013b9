// How BASIC reads the text of a program line: character classes, where a
// word begins, where a record's line number begins and ends, the longest
// line, GO TO and GO SUB written apart, where a string literal and the
// items of a DATA statement end, and the records that carry nothing.  The
// keywords that line numbers follow are in line_references.h.
// Every program of the suite reads records by these rules; what a program
// does with what it finds (which words matter to it, what becomes of a
// comment) is its own policy, kept beside the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool is_letter_or_digit(char c) { return is_letter(c) || is_digit(c); }
// The suffixes that give a variable its type: single, double, string,
// integer.  A suffix ends a name.
constexpr bool is_type_suffix(char c) {
  return c == '!' || c == '#' || c == '$' || c == '%';
}
// What a variable name is made of after its first letter.
constexpr bool is_name_char(char c) {
  return is_letter_or_digit(c) || is_type_suffix(c) || c == '.' || c == '_';
}
constexpr char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `word` (upper case) stands at `pos` of `text`, in any letter
// case: BASIC reads "then" as THEN.
inline bool word_at(std::string_view text, std::size_t pos,
                    std::string_view word) {
  if (pos > text.size() || text.size() - pos < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (upper(text[pos + k]) != word[k]) return false;
  return true;
}

// Whether a word at `pos` begins a word rather than ending a name: the
// interpreter reads XELSEREM as one name, not as X, ELSE and a comment.
inline bool begins_word_at(std::string_view text, std::size_t pos) {
  if (pos == 0) return true;
  const char before = text[pos - 1];
  return !is_letter_or_digit(before) && before != '.';
}

// The first non-blank position at or after `from`, or the text's size.
inline std::size_t skip_blanks(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

// Between the words and numbers of a line the interpreter reads a tab as
// it reads a blank.
constexpr bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }
inline std::size_t skip_blanks_and_tabs(std::string_view text,
                                        std::size_t from) {
  while (from < text.size() && is_blank_or_tab(text[from])) ++from;
  return from;
}
// The position behind the last character before `to` that is neither a
// blank nor a tab, or 0.
inline std::size_t back_over_blanks_and_tabs(std::string_view text,
                                             std::size_t to) {
  while (to > 0 && is_blank_or_tab(text[to - 1])) --to;
  return to;
}

// A carriage return at the start of a record ends an empty line when the
// interpreter loads a text file, and what follows it is a line of its own.
// Removes those returns, so that the rest is read like any other record.
void drop_leading_carriage_returns(std::string& record);
std::string_view without_leading_carriage_returns(std::string_view record);

// A record that carries nothing, which the interpreter passes over when it
// loads a program: it is empty, begins with a NUL or a line feed, or holds
// nothing but blanks and tabs before its line end.  Carriage returns at its
// start are empty lines of their own and do not count.  A record of blanks
// is no line: written with a number in front, it would delete that line.
bool is_empty_record(std::string_view record);

// Whether the first record read shows a program saved in the interpreter's
// tokenized form rather than as text.
bool is_tokenized(std::string_view first_record);

// How the first record read shows the program to be saved: as text, in the
// interpreter's tokenized form (first byte 0xFF), or protected (0xFE: the
// tokenized form enciphered, as SAVE "NAME",P writes it, which the
// interpreter itself will not list).
enum class SavedForm { kText, kTokenized, kProtected };
SavedForm saved_form(std::string_view first_record);

// The interpreter's longest line: the characters of a line, its number and
// any blanks before it included, its line end not.  A longer line stops the
// load with "Line buffer overflow".
inline constexpr std::size_t kLongestLine = 255;

// The highest line number the interpreter takes: a program with a line
// numbered past it does not load.
inline constexpr std::int32_t kHighestLine = 65529;

// How many of the blanks that begin `text`, a line whose number is written
// in front of it (`in_front` characters: the digits, and the blank that
// goes behind them when the text begins with none), the line gives up so
// that it stays within kLongestLine: none while it fits as it is, otherwise
// as many as it takes, down to none left.  An indented line keeps its
// indentation wherever there is room for it.  Its line end, if any, does
// not count.
std::size_t blanks_given_up(std::string_view text, std::size_t in_front);

// The line-number field of a record.  A record whose first character that
// is not a blank or a tab is a digit is a numbered line (no statement
// begins with a digit), as listings indented by a blank or two are.  The
// number is that run of digits: the blanks before it are not part of it,
// and it ends at its last digit, where the line's text begins (`10A=5` is
// line 10 holding `A=5`).  Any other record is un-numbered and has no
// field.
struct LineNumberField {
  std::size_t begin = 0;  // the first digit
  std::size_t end = 0;    // behind the last digit: where the text begins
  bool empty() const { return begin == end; }
  std::size_t size() const { return end - begin; }
};
// The field of a record; an empty one at 0 for an un-numbered record.
LineNumberField line_number_field(std::string_view record);
bool has_line_number(std::string_view record);
// The digits of the field, empty for an un-numbered record.
std::string_view line_number_digits(std::string_view record);
// The value of the field, or none when it is too large to hold (past
// 2147483647) or the record is un-numbered.
std::optional<std::int32_t> line_number_value(std::string_view record);
// Where the record's text begins: behind the digits of a numbered record,
// at 0 for an un-numbered one.
std::size_t text_start(std::string_view record);
// Whether a numbered record holds nothing behind its number but blanks
// before its line end.  Such a line deletes the line of that number when
// the interpreter loads the file.
bool is_number_alone(std::string_view record);
// The same, for a record whose field is known.
bool is_number_alone(std::string_view record, const LineNumberField& field);

// GOTO and GOSUB written apart, as the interpreter reads them: GO, one
// blank and SUB (GO SUBTOTAL is GOSUB TOTAL); GO, one blank and TO with no
// letter, digit or period behind it; or GO, more blanks and TO.  Returns
// the position behind the keyword when a GO ends at `go_end`, or npos when
// that GO is a name.  Only blanks count here, not tabs, and letter case
// does not matter.
std::size_t go_keyword_end(std::string_view text, std::size_t go_end);

// The position just behind the string literal that opens at `quote`: behind
// its closing quote, or the end of the record, where BASIC closes a literal
// left open.
std::size_t string_end(std::string_view text, std::size_t quote);

// Whether the statement at `pos` is a DATA statement: the word DATA in any
// letter case, not followed by a letter or digit.
bool is_data_statement(std::string_view text, std::size_t pos);
// The end of the items of a DATA statement whose items start at or before
// `from`: the first colon outside double quotes at or after `from`, or the
// text's size when the statement fills the rest of the record.  The
// interpreter reads the items as they stand, quotes, blanks and keywords
// included.
std::size_t data_items_end(std::string_view text, std::size_t from);

// Whether THEN or ELSE, in any letter case, begins a word at `pos`: a
// statement starts behind it.
inline bool begins_then_or_else(std::string_view text, std::size_t pos) {
  // Every character of the code comes here; few are a T or an E.
  const char first = upper(text[pos]);
  if (first != 'T' && first != 'E') return false;
  return (word_at(text, pos, "THEN") || word_at(text, pos, "ELSE")) &&
         begins_word_at(text, pos);
}

// Where a position stands, as BASIC reads the record.
enum class Place { kCode, kString, kData };

// Walks `text` from `from` (the start of a statement) the way BASIC reads
// it, calling `visit(position, place, statement_start)` for each position
// until it returns true.  `statement_start` is true at the first non-blank
// character of a statement: after the record's text start, a colon, THEN or
// ELSE outside string literals.  Comments are not recognised here: the
// callers decide what a comment start means to them.
template <typename Visit>
void walk_statements(std::string_view text, std::size_t from, Visit&& visit) {
  bool in_string = false;
  bool in_data = false;
  bool statement_start = true;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (visit(i, in_data ? Place::kData : Place::kString, false)) return;
      if (c == '"') in_string = false;
      continue;
    }
    if (in_data) {
      if (visit(i, Place::kData, false)) return;
      if (c == '"') {
        in_string = true;
      } else if (c == ':') {
        in_data = false;
        statement_start = true;
      }
      continue;
    }
    if (visit(i, Place::kCode, statement_start && c != ' ')) return;
    if (c == ' ') continue;
    if (c == '"') {
      in_string = true;
      statement_start = false;
    } else if (c == ':') {
      statement_start = true;
    } else if (statement_start && is_data_statement(text, i)) {
      in_data = true;
      statement_start = false;
      i += 3;
    } else if (begins_then_or_else(text, i)) {
      statement_start = true;
      i += 3;
    } else {
      statement_start = false;
    }
  }
}

}  // namespace kv
