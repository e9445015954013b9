#include "common/code_references.h"

#include <optional>

#include "common/basic_text.h"
#include "common/line_references.h"
#include "common/text.h"

namespace kv {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The interpreter reads tabs between words and numbers as it reads blanks;
// they stay in the text, so the scan passes over both.
bool is_blank(char c) { return is_blank_or_tab(c); }
// What a word is made of after its first letter, as begins_word_at sees it.
bool is_word_char(char c) { return is_letter_or_digit(c) || c == '.'; }

// Whether `text` is `word` (upper case) in any letter case.
bool is_word(std::string_view text, std::string_view word) {
  return text.size() == word.size() && word_at(text, 0, word);
}

// Where a comparison with ERL puts the boundary between the lines.
ErlBoundary boundary_of(ErlRelation relation) {
  switch (relation) {
    // ERL < n and ERL >= n change at n; ERL > n and ERL <= n above it.
    case ErlRelation::kLess:
    case ErlRelation::kGreaterOrEqual:
      return ErlBoundary::kFromNumber;
    case ErlRelation::kGreater:
    case ErlRelation::kLessOrEqual:
      return ErlBoundary::kAboveNumber;
    case ErlRelation::kEqual:
    case ErlRelation::kNotEqual:
      break;
  }
  return ErlBoundary::kNone;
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
  std::size_t skip_blanks(std::size_t pos) const {
    return skip_blanks_and_tabs(text_, pos);
  }
  std::size_t add(const LineNumberText& number, bool zero_names_no_line,
                  ErlBoundary boundary = ErlBoundary::kNone,
                  bool unclear = false);
  // The keyword that the references found from now on belong to.
  void keyword_in_hand(const LineKeywordMatch& match, bool after_on_error) {
    keyword_ = match.keyword;
    keyword_in_capitals_ = match.capitals;
    after_on_error_ = after_on_error;
  }

  std::size_t word(std::size_t pos);
  std::optional<LineKeywordMatch> keyword_of_word(std::size_t pos,
                                                  std::size_t end) const;
  std::size_t numbers_behind(const LineKeywordMatch& match,
                             std::string_view word_before);
  std::size_t list(std::size_t pos, bool zero_names_no_line);
  std::size_t one(std::size_t pos, bool zero_names_no_line);
  std::size_t range(std::size_t pos);
  void erl_comparison_at(std::size_t begin, std::size_t end);

  std::size_t literal(std::size_t pos) const;
  std::size_t fraction_end(std::size_t pos) const;
  std::size_t based_literal_end(std::size_t ampersand) const;

  std::string_view text_;
  std::size_t from_ = 0;  // where the record's statements begin
  std::vector<LineReference> found_;
  bool statement_start_ = true;
  std::string_view last_word_;
  std::size_t last_word_end_ = kNone;
  // What the references found now belong to, for those who list them.
  const LineKeyword* keyword_ = nullptr;
  bool keyword_in_capitals_ = true;
  bool after_on_error_ = false;
  bool in_on_statement_ = false;  // ON began the statement in hand
};

std::vector<LineReference> Scanner::scan(std::size_t from) {
  from_ = from;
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

std::size_t Scanner::add(const LineNumberText& number, bool zero_names_no_line,
                         ErlBoundary boundary, bool unclear) {
  found_.push_back({number.start, number.end, number.line,
                    zero_names_no_line && number.line == 0, boundary, unclear,
                    keyword_,
                    in_on_statement_ && keyword_ != nullptr &&
                        keyword_->numbers == LineNumbers::kList,
                    after_on_error_, keyword_in_capitals_});
  return number.end;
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
    if (keyword->written_apart) {
      // The word behind GO is TO or SUB; the word before GO still tells
      // ON ERROR GO TO 0 from a jump to line 0.
      const std::size_t second = skip_blanks(end);
      last_word_ = text_.substr(second, keyword->end - second);
      last_word_end_ = keyword->end;
    }
    return numbers_behind(*keyword, word_before);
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

std::size_t Scanner::numbers_behind(const LineKeywordMatch& match,
                                    std::string_view word_before) {
  const LineKeyword& k = *match.keyword;
  const bool after_error = is_word(word_before, "ERROR");
  keyword_in_hand(match, k.numbers == LineNumbers::kList && after_error);
  switch (k.numbers) {
    case LineNumbers::kList:
      // ON ERROR GOTO 0 switches error trapping off.
      return list(match.end, after_error);
    case LineNumbers::kOne:
      // THEN and ELSE are followed by a statement when no number follows.
      if (k.word == "THEN" || k.word == "ELSE") statement_start_ = true;
      // RESUME 0 is RESUME: the statement that failed, again.
      return one(match.end, k.word == "RESUME");
    case LineNumbers::kRange:
      return range(match.end);
    case LineNumbers::kComparison:
      erl_comparison_at(match.begin, match.end);
      return match.end;
    case LineNumbers::kAfterFileName:
      break;
  }
  return match.end;
}

std::size_t Scanner::list(std::size_t pos, bool zero_names_no_line) {
  return read_line_number_list(text_, pos, [&](const LineNumberText& number) {
    add(number, zero_names_no_line);
  });
}

std::size_t Scanner::one(std::size_t pos, bool zero_names_no_line) {
  const auto number = line_number_behind(text_, pos);
  return number ? add(*number, zero_names_no_line) : pos;
}

std::size_t Scanner::range(std::size_t pos) {
  const LineRange range = read_line_range(text_, pos);
  if (range.first) add(*range.first, false);
  if (range.last) add(*range.last, false);
  return range.end;
}

// The numbers that the ERL at [begin, end) is compared with.  Those before
// it (100 = ERL) stand behind every reference found so far, for the
// comparison's operands begin behind the statement's start and its
// keywords; the scan goes on behind ERL, where the numbers behind it are
// passed over as the literals they are.
void Scanner::erl_comparison_at(std::size_t begin, std::size_t end) {
  const std::size_t found_end = found_.empty() ? 0 : found_.back().end;
  for (const ErlNumber& n : erl_comparison(text_, from_, begin, end)) {
    if (n.number.start < found_end) continue;
    if (n.relation)
      add(n.number, false, boundary_of(*n.relation));
    else
      add(n.number, false, ErlBoundary::kNone, true);
  }
}

// A number standing alone: what follows its digits (a fraction, an
// exponent, a type suffix) is part of it.
std::size_t Scanner::literal(std::size_t pos) const {
  const std::size_t end = read_line_number(text_, pos).end;
  if (end < text_.size()) {
    const char c = text_[end];
    if (c == '.') return fraction_end(end);
    const char e = upper(c);
    if ((e == 'E' || e == 'D') && end + 1 < text_.size() &&
        (is_digit(text_[end + 1]) || text_[end + 1] == '+' ||
         text_[end + 1] == '-'))
      return fraction_end(end);
    if (is_type_suffix(c)) return end + 1;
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

}  // namespace

std::vector<LineReference> find_references(std::string_view record,
                                           std::size_t from) {
  return Scanner(record).scan(from);
}

std::string reported_number(std::string_view written) {
  std::string digits;
  for (const char c : written)
    if (is_digit(c) && !(digits.empty() && c == '0')) digits.push_back(c);
  if (digits.empty()) digits.push_back('0');
  return digits;
}

std::string undefined_line_report(std::string_view written,
                                  std::string_view in_line) {
  return "Undefined line " + reported_number(written) + " in " +
         std::string(in_line);
}

std::string undefined_line_report(std::string_view written, long in_line) {
  return undefined_line_report(written, std::to_string(in_line));
}

}  // namespace kv
