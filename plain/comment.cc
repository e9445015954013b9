#include "plain/comment.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/text.h"

namespace kv::plain {

namespace {

// What makes the letters of a form the start of a longer name instead.
bool continues_a_name(char c) { return is_letter_or_digit(c) || c == '.'; }

// Every comment form is REM, written alone or followed by something, or the
// apostrophe: the two texts a record must hold to hold a comment.
constexpr std::string_view kRem = "REM";
constexpr bool all_forms_begin_with_rem_or_are_apostrophe() {
  for (std::string_view form : kCommentForms)
    if (!form.starts_with(kRem) && form != "'") return false;
  return true;
}

#if defined(__SSE2__)
// Whether the sixteen positions from `at` on hold an apostrophe or start
// REM, or the two positions behind them hold an apostrophe.  The text
// holds eighteen characters from `at` on.
bool apostrophe_or_rem_among_sixteen(const char* at) {
  const auto load = [](const char* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  };
  const __m128i first = load(at), second = load(at + 1), third = load(at + 2);
  const auto equal = [](__m128i bytes, char c) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
  };
  const __m128i rem = _mm_and_si128(
      _mm_and_si128(equal(first, kRem[0]), equal(second, kRem[1])),
      equal(third, kRem[2]));
  const __m128i apostrophes =
      _mm_or_si128(equal(first, '\''), equal(third, '\''));
  return _mm_movemask_epi8(_mm_or_si128(rem, apostrophes)) != 0;
}
#endif

// Most records hold no comment: whether one holds an apostrophe or REM
// settles it, where the walk looks at every character.  Both are looked
// for in one pass, sixteen positions at a time, where a search for the
// apostrophe and then one for each R took twice the time.
bool may_hold_comment(std::string_view text) {
  static_assert(all_forms_begin_with_rem_or_are_apostrophe());
  static_assert(kRem.size() == 3);
#if defined(__SSE2__)
  if (text.size() >= 18) {
    const std::size_t last = text.size() - 18;
    for (std::size_t at = 0; at < last; at += 16)
      if (apostrophe_or_rem_among_sixteen(text.data() + at)) return true;
    // The last eighteen characters, which overlap those already passed.
    return apostrophe_or_rem_among_sixteen(text.data() + last);
  }
#endif
  if (holds_byte(text, '\'')) return true;
  for (std::size_t r = find_byte(text, kRem[0]); r < text.size();
       r = find_byte(text, kRem[0], r + 1))
    if (same_text(text.substr(r, kRem.size()), kRem)) return true;
  return false;
}

// The letters that stand behind the dollar sign of a metacommand.
constexpr auto kMetacommandLetters = [] {
  std::array<bool, 256> table{};
  for (std::string_view form : kMetacommands)
    table[static_cast<unsigned char>(form[1])] = true;
  return table;
}();

constexpr bool all_begin_with_dollar() {
  for (std::string_view form : kMetacommands)
    if (form[0] != '$') return false;
  return true;
}

}  // namespace

std::optional<std::string_view> comment_form_at(std::string_view text,
                                                std::size_t pos,
                                                bool statement_start) {
  if (pos >= text.size() || !may_begin_comment(text[pos])) return std::nullopt;
  // same_text, where starts_with and == call memcmp: every statement
  // start of every record is tried here.
  const std::string_view rest = text.substr(pos);
  for (std::string_view form : kCommentForms) {
    if (!same_text(rest.substr(0, form.size()), form)) continue;
    if (same_text(form, "'")) return form;
    if (!statement_start) return std::nullopt;
    if (is_letter(form.back()) && rest.size() > form.size() &&
        continues_a_name(rest[form.size()]))
      continue;
    return form;
  }
  return std::nullopt;
}

namespace {

// The characters of code, behind a statement's first one, that the search
// for a comment must look at: the apostrophe, which starts one; the quote,
// which opens a string literal; the colon, which starts a statement; and
// the first letters of THEN and ELSE, behind which one starts.  A REM form
// begins a comment only as a statement's first character.
constexpr auto kCommentSearchStops = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("'\":TEte"))
    table[static_cast<unsigned char>(c)] = true;
  return table;
}();

std::size_t next_comment_search_stop(std::string_view record, std::size_t at) {
  while (at < record.size() &&
         !kCommentSearchStops[static_cast<unsigned char>(record[at])])
    ++at;
  return at;
}

// Where the rest of a statement ends: at an apostrophe, which starts the
// record's comment, or at the start of the next statement.
struct StatementEnd {
  std::size_t at = 0;  // the apostrophe, or the next statement's start
  bool comment = false;
};

// The end of the statement whose rest starts at `at`.
StatementEnd end_of_statement(std::string_view record, std::size_t at) {
  for (at = next_comment_search_stop(record, at); at < record.size();
       at = next_comment_search_stop(record, at)) {
    const char c = record[at];
    if (c == '\'') return {at, true};
    if (c == ':') return {at + 1, false};
    if (c == '"') {
      at = string_end(record, at);
    } else if (begins_then_or_else(record, at)) {
      return {at + 4, false};
    } else {
      ++at;
    }
  }
  return {record.size(), false};
}

}  // namespace

// The search reads the record as walk_statements does, but goes from one
// character that matters to the next instead of calling on every one: on
// a million ordinary lines with /C/T the search took half the time.
std::optional<Comment> find_comment(std::string_view record, std::size_t from) {
  static_assert(kCommentForms.back() == "'");
  if (from >= record.size() || !may_hold_comment(record.substr(from)))
    return std::nullopt;
  std::size_t at = from;
  while (at < record.size()) {
    // A statement starts at `at`: its first character that is not a blank
    // decides what follows.
    at = skip_blanks(record, at);
    if (at == record.size()) break;
    if (const auto form = comment_form_at(record, at, true))
      return Comment{at, *form};
    if (record[at] == ':') {
      ++at;
      continue;
    }
    if (is_data_statement(record, at)) {
      // Its items are data up to the colon that ends them.
      at = data_items_end(record, at + 4);
      if (at < record.size()) ++at;
      continue;
    }
    if (begins_then_or_else(record, at)) {
      at += 4;
      continue;
    }
    const StatementEnd end = end_of_statement(
        record, record[at] == '"' ? string_end(record, at) : at + 1);
    if (end.comment) return Comment{end.at, kCommentForms.back()};
    at = end.at;
  }
  return std::nullopt;
}

std::optional<Comment> find_comment(std::string_view record) {
  return find_comment(record, text_start(record));
}

bool first_statement_is_comment(std::string_view record,
                                std::size_t first_statement) {
  return comment_form_at(record, first_statement, true).has_value();
}

bool holds_metacommand(std::string_view text) {
  // Every metacommand begins with a dollar sign, which few records hold:
  // the forms are tried only where one stands, and only where the letter
  // behind it begins one (a dollar sign mostly ends a string name, as in
  // A$=B$, where none of the ten forms needs to be tried).
  static_assert(all_begin_with_dollar());
  for (std::size_t dollar = find_byte(text, '$'); dollar < text.size();
       dollar = find_byte(text, '$', dollar + 1)) {
    const std::string_view rest = text.substr(dollar);
    if (rest.size() < 2 ||
        !kMetacommandLetters[static_cast<unsigned char>(rest[1])])
      continue;
    for (std::string_view form : kMetacommands)
      if (same_text(rest.substr(0, form.size()), form)) return true;
  }
  return false;
}

}  // namespace kv::plain
