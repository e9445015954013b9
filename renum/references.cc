#include "renum/references.h"

#include <optional>

#include "common/basic_text.h"
#include "common/line_references.h"

namespace kv::renum {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::int32_t kHighestLine = 65529;

// The interpreter reads tabs between words and numbers as it reads blanks;
// they stay in the text, so the scan passes over both.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
// What a word is made of after its first letter, as begins_word_at sees it.
bool is_word_char(char c) { return is_letter_or_digit(c) || c == '.'; }
bool is_arithmetic(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '\\' || c == '^';
}

// Whether `text` is `word` (upper case) in any letter case.
bool is_word(std::string_view text, std::string_view word) {
  return text.size() == word.size() && word_at(text, 0, word);
}

// `ERL op n`, or with `number_first` `n op ERL`, which is `ERL op' n` with
// the operator turned round.
ErlBoundary boundary_of(std::string_view op, bool number_first) {
  const bool less = op.find('<') != std::string_view::npos;
  const bool greater = op.find('>') != std::string_view::npos;
  if (less == greater) return ErlBoundary::kNone;  // =, <> and ><
  const bool or_equal = op.find('=') != std::string_view::npos;
  // ERL < n and ERL >= n change at n; ERL > n and ERL <= n above it.
  const bool erl_less = less != number_first;
  return erl_less != or_equal ? ErlBoundary::kFromNumber
                              : ErlBoundary::kAboveNumber;
}

// Reads one record from left to right, keeping what the interpreter keeps
// in mind while it reads: whether a statement starts here, and the word
// before.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  std::vector<LineReference> scan(std::size_t from);

 private:
  bool digit_at(std::size_t pos) const {
    return pos < text_.size() && is_digit(text_[pos]);
  }
  std::size_t skip_blanks(std::size_t pos) const;
  std::size_t number_end(std::size_t digit) const;
  std::size_t add_reference(std::size_t digit, bool zero_names_no_line,
                            ErlBoundary boundary = ErlBoundary::kNone);
  // The keyword that the references found from now on belong to.
  void keyword_in_hand(const LineKeyword* keyword, bool after_on_error) {
    keyword_ = keyword;
    after_on_error_ = after_on_error;
  }

  std::size_t word(std::size_t pos);
  std::optional<LineKeywordMatch> keyword_of_word(std::size_t pos,
                                                  std::size_t end) const;
  std::size_t numbers_behind(const LineKeyword& k, std::size_t pos,
                             std::string_view word_before);
  std::size_t list(std::size_t pos, bool zero_names_no_line);
  std::size_t one(std::size_t pos, bool zero_names_no_line);
  std::size_t range(std::size_t pos);
  std::size_t comparison(std::size_t pos);

  std::size_t literal(std::size_t pos);
  std::size_t fraction_end(std::size_t pos) const;
  std::size_t based_literal_end(std::size_t ampersand) const;
  std::size_t relational_end(std::size_t pos) const;
  bool erl_at(std::size_t pos) const;
  bool follows_arithmetic(std::size_t pos) const;

  std::string_view text_;
  std::vector<LineReference> found_;
  bool statement_start_ = true;
  std::string_view last_word_;
  std::size_t last_word_end_ = kNone;
  // What the references found now belong to, for those who list them.
  const LineKeyword* keyword_ = nullptr;
  bool after_on_error_ = false;
  bool in_on_statement_ = false;  // ON began the statement in hand
};

constexpr const LineKeyword* keyword_named(std::string_view word) {
  for (const LineKeyword& keyword : kLineKeywords)
    if (keyword.word == word) return &keyword;
  return nullptr;
}
constexpr const LineKeyword* kErl = keyword_named("ERL");

std::vector<LineReference> Scanner::scan(std::size_t from) {
  std::size_t pos = from;
  while (pos < text_.size()) {
    const char c = text_[pos];
    if (c == '\'') break;  // a comment to the end of the record
    if (is_blank(c)) {
      ++pos;
    } else if (c == ':') {
      statement_start_ = true;
      in_on_statement_ = false;
      ++pos;
    } else if (is_letter(c)) {
      pos = word(pos);
    } else {
      statement_start_ = false;
      if (c == '"')
        pos = string_end(text_, pos);
      else if (is_digit(c))
        pos = literal(pos);
      else if (c == '.' && digit_at(pos + 1))
        pos = fraction_end(pos);
      else if (c == '&')
        pos = based_literal_end(pos);
      else
        ++pos;
    }
  }
  return std::move(found_);
}

std::size_t Scanner::skip_blanks(std::size_t pos) const {
  while (pos < text_.size() && is_blank(text_[pos])) ++pos;
  return pos;
}

// Blanks and tabs between digits do not end a number.
std::size_t Scanner::number_end(std::size_t digit) const {
  std::size_t end = digit;
  for (;;) {
    while (digit_at(end)) ++end;
    const std::size_t next = skip_blanks(end);
    if (next == end || !digit_at(next)) return end;
    end = next;
  }
}

std::size_t Scanner::add_reference(std::size_t digit, bool zero_names_no_line,
                                   ErlBoundary boundary) {
  const std::size_t end = number_end(digit);
  std::int32_t line = 0;
  for (std::size_t i = digit; i < end && line <= kHighestLine; ++i)
    if (is_digit(text_[i])) line = line * 10 + (text_[i] - '0');
  if (line > kHighestLine) line = kNoSuchLine;
  found_.push_back({digit, end, line, zero_names_no_line && line == 0,
                    boundary, keyword_,
                    in_on_statement_ && keyword_ != nullptr &&
                        keyword_->numbers == LineNumbers::kList,
                    after_on_error_});
  return end;
}

std::size_t Scanner::word(std::size_t pos) {
  std::size_t end = pos;
  while (end < text_.size() && is_word_char(text_[end])) ++end;
  const std::string_view text = text_.substr(pos, end - pos);
  const bool after_blanks_only =
      last_word_end_ != kNone && skip_blanks(last_word_end_) == pos;
  const std::string_view word_before = after_blanks_only ? last_word_ : "";
  last_word_ = text;
  last_word_end_ = end;
  const bool at_statement_start = statement_start_;
  statement_start_ = false;
  if (at_statement_start) in_on_statement_ = is_word(text, "ON");

  if (is_word(text, "REM")) return text_.size();
  if (at_statement_start && is_data_statement(text_, pos))
    return data_items_end(text_, pos + 4);
  if (const auto keyword = keyword_of_word(pos, end)) {
    if (!keyword->written_apart)
      return numbers_behind(*keyword->keyword, keyword->end, word_before);
    // The word behind GO is TO or SUB; the word before GO still tells
    // ON ERROR GO TO 0 from a jump to line 0.
    const std::size_t second = skip_blanks(end);
    last_word_ = text_.substr(second, keyword->end - second);
    last_word_end_ = keyword->end;
    return numbers_behind(*keyword->keyword, keyword->end, word_before);
  }
  if (end < text_.size() && is_type_suffix(text_[end])) ++end;
  return end;
}

// The keyword that the word [pos, end) is, or begins when it runs into its
// number (GOTO100).  What CHAIN starts at is a line of another program.
std::optional<LineKeywordMatch> Scanner::keyword_of_word(
    std::size_t pos, std::size_t end) const {
  const auto match = line_keyword_at(text_, pos);
  if (!match || match->keyword->lines == LinesOf::kChainedProgram)
    return std::nullopt;
  if (match->written_apart || match->end == end) return match;
  if (match->keyword->runs_in && match->end < end && digit_at(match->end))
    return match;
  return std::nullopt;
}

std::size_t Scanner::numbers_behind(const LineKeyword& k, std::size_t pos,
                                    std::string_view word_before) {
  const bool after_error = is_word(word_before, "ERROR");
  keyword_in_hand(&k, k.numbers == LineNumbers::kList && after_error);
  switch (k.numbers) {
    case LineNumbers::kList:
      // ON ERROR GOTO 0 switches error trapping off.
      return list(pos, after_error);
    case LineNumbers::kOne:
      // THEN and ELSE are followed by a statement when no number follows.
      if (k.word == "THEN" || k.word == "ELSE") statement_start_ = true;
      // RESUME 0 is RESUME: the statement that failed, again.
      return one(pos, k.word == "RESUME");
    case LineNumbers::kRange:
      return range(pos);
    case LineNumbers::kComparison:
      return comparison(pos);
    case LineNumbers::kAfterFileName:
      break;
  }
  return pos;
}

// ON X GOTO 10, 20,,30: commas separate the numbers, and a place may be
// left empty.
std::size_t Scanner::list(std::size_t pos, bool zero_names_no_line) {
  std::size_t end = pos;
  bool number_may_follow = true;
  for (;;) {
    const std::size_t next = skip_blanks(end);
    if (number_may_follow && digit_at(next)) {
      end = add_reference(next, zero_names_no_line);
      number_may_follow = false;
    } else if (next < text_.size() && text_[next] == ',') {
      end = next + 1;
      number_may_follow = true;
    } else {
      return end;
    }
  }
}

std::size_t Scanner::one(std::size_t pos, bool zero_names_no_line) {
  const std::size_t next = skip_blanks(pos);
  return digit_at(next) ? add_reference(next, zero_names_no_line) : pos;
}

// LIST 100-200, LIST -200, LIST 100-, and . for the current line.
std::size_t Scanner::range(std::size_t pos) {
  std::size_t end = skip_blanks(pos);
  if (digit_at(end))
    end = add_reference(end, false);
  else if (end < text_.size() && text_[end] == '.')
    ++end;
  const std::size_t dash = skip_blanks(end);
  if (dash >= text_.size() || text_[dash] != '-') return end;
  const std::size_t last = skip_blanks(dash + 1);
  if (digit_at(last)) return add_reference(last, false);
  return last < text_.size() && text_[last] == '.' ? last + 1 : dash + 1;
}

// ERL, an operator, a number.
std::size_t Scanner::comparison(std::size_t pos) {
  const std::size_t op = skip_blanks(pos);
  const std::size_t op_end = relational_end(op);
  if (op_end == op) return pos;
  const std::size_t number = skip_blanks(op_end);
  if (!digit_at(number)) return op_end;
  return add_reference(number, false,
                       boundary_of(text_.substr(op, op_end - op), false));
}

// A number standing alone, which may be compared with ERL behind it.
std::size_t Scanner::literal(std::size_t pos) {
  const std::size_t end = number_end(pos);
  if (end < text_.size()) {
    const char c = text_[end];
    // A fraction, an exponent or a type suffix makes it no line number.
    if (c == '.') return fraction_end(end);
    const char e = upper(c);
    if ((e == 'E' || e == 'D') && end + 1 < text_.size() &&
        (is_digit(text_[end + 1]) || text_[end + 1] == '+' ||
         text_[end + 1] == '-'))
      return fraction_end(end);
    if (is_type_suffix(c)) return end + 1;
  }
  if (follows_arithmetic(pos)) return end;  // X + 100 = ERL
  const std::size_t op = skip_blanks(end);
  const std::size_t op_end = relational_end(op);
  if (op_end != op && erl_at(skip_blanks(op_end))) {
    keyword_in_hand(kErl, false);
    add_reference(pos, false, boundary_of(text_.substr(op, op_end - op), true));
  }
  return end;
}

// The rest of a decimal number from its point or its exponent on.
std::size_t Scanner::fraction_end(std::size_t pos) const {
  std::size_t end = pos;
  if (end < text_.size() && text_[end] == '.') ++end;
  while (digit_at(end)) ++end;
  if (end < text_.size() &&
      (upper(text_[end]) == 'E' || upper(text_[end]) == 'D')) {
    ++end;
    if (end < text_.size() && (text_[end] == '+' || text_[end] == '-')) ++end;
    while (digit_at(end)) ++end;
  }
  if (end < text_.size() && is_type_suffix(text_[end])) ++end;
  return end;
}

// &H1F, &O17 and &17: their letters are digits, not a word.
std::size_t Scanner::based_literal_end(std::size_t ampersand) const {
  std::size_t end = ampersand + 1;
  if (end < text_.size() &&
      (upper(text_[end]) == 'H' || upper(text_[end]) == 'O'))
    ++end;
  while (end < text_.size() &&
         (is_digit(text_[end]) ||
          (upper(text_[end]) >= 'A' && upper(text_[end]) <= 'F')))
    ++end;
  return end;
}

std::size_t Scanner::relational_end(std::size_t pos) const {
  if (pos >= text_.size()) return pos;
  const std::string_view two = text_.substr(pos, 2);
  for (std::string_view op : {"<>", "><", "<=", "=<", ">=", "=>"})
    if (two == op) return pos + 2;
  const char c = text_[pos];
  return c == '<' || c == '=' || c == '>' ? pos + 1 : pos;
}

bool Scanner::erl_at(std::size_t pos) const {
  std::size_t end = pos;
  while (end < text_.size() && is_word_char(text_[end])) ++end;
  return pos < text_.size() && is_letter(text_[pos]) &&
         is_word(text_.substr(pos, end - pos), "ERL");
}

bool Scanner::follows_arithmetic(std::size_t pos) const {
  while (pos > 0 && is_blank(text_[pos - 1])) --pos;
  return pos > 0 && is_arithmetic(text_[pos - 1]);
}

}  // namespace

std::string undefined_line(std::string_view written, std::string_view in_line) {
  std::string digits;
  for (const char c : written)
    if (is_digit(c) && !(digits.empty() && c == '0')) digits += c;
  if (digits.empty()) digits = "0";
  return "Undefined line " + digits + " in " + std::string(in_line);
}

std::vector<LineReference> find_references(std::string_view record,
                                           std::size_t from) {
  return Scanner(record).scan(from);
}

}  // namespace kv::renum
