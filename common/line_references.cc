#include "common/line_references.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/text.h"

namespace kv {

namespace line_keywords_detail {

namespace {

// The distinct first two letters of the keywords, in capitals; GO written
// apart begins as GOTO does.
struct Pair {
  char first;
  char second;
};
constexpr auto kPairs = [] {
  std::array<Pair, kLineKeywords.size()> pairs{};
  std::size_t count = 0;
  for (const LineKeyword& keyword : kLineKeywords) {
    bool known = false;
    for (std::size_t i = 0; i < count; ++i)
      known |= pairs[i].first == keyword.word[0] &&
               pairs[i].second == keyword.word[1];
    if (!known) pairs[count++] = {keyword.word[0], keyword.word[1]};
  }
  return std::pair{pairs, count};
}();

// The pairs among the `count` positions from `from` on, one by one.
std::uint64_t pairs_one_by_one(std::string_view text, std::size_t from,
                               std::size_t count, bool capitals_only) {
  const LetterPairs& pairs = capitals_only ? kCapitals : kAnyCase;
  std::uint64_t found = 0;
  for (std::size_t k = 0; k < count && from + k + 1 < text.size(); ++k)
    if (pairs.contains(text[from + k], text[from + k + 1]))
      found |= std::uint64_t{1} << k;
  return found;
}

#if defined(__SSE2__)
// The pairs grouped by their first letter: the distinct second letters,
// and for each distinct first letter the second letters it pairs with (bit
// i for seconds[i]).  Sixteen positions are compared once with each letter
// and the comparisons combined, in place of two comparisons for each pair:
// a third fewer operations, and few enough constants to stay in registers
// (a comparison with each pair took kv-plain a tenth of its run).
struct PairsByFirstLetter {
  std::array<char, kLineKeywords.size()> seconds{};
  std::size_t second_count = 0;
  std::array<char, kLineKeywords.size()> firsts{};
  std::array<std::uint32_t, kLineKeywords.size()> seconds_of{};
  std::size_t first_count = 0;
};

constexpr std::size_t index_of(auto& letters, std::size_t& count,
                               char letter) {
  for (std::size_t i = 0; i < count; ++i)
    if (letters[i] == letter) return i;
  letters[count] = letter;
  return count++;
}

constexpr PairsByFirstLetter kByFirst = [] {
  PairsByFirstLetter grouped;
  for (std::size_t i = 0; i < kPairs.second; ++i) {
    const Pair pair = kPairs.first[i];
    const std::size_t second =
        index_of(grouped.seconds, grouped.second_count, pair.second);
    const std::size_t first =
        index_of(grouped.firsts, grouped.first_count, pair.first);
    grouped.seconds_of[first] |= std::uint32_t{1} << second;
  }
  return grouped;
}();

// Letters differ from their lower case in bit 5 alone, and every character
// of a pair is a letter, so with that bit cleared (`case_bit`) they compare
// in any letter case exactly.  Bit k of the result is set where the
// characters at k and k + 1 of the seventeen from `at` are a pair.
inline unsigned pairs_at(const char* at, __m128i case_bit) {
  const __m128i first = _mm_andnot_si128(
      case_bit, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
  const __m128i second = _mm_andnot_si128(
      case_bit, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)));
  __m128i is_second[kLineKeywords.size()];
#pragma GCC unroll 16
  for (std::size_t i = 0; i < kByFirst.second_count; ++i)
    is_second[i] = _mm_cmpeq_epi8(second, _mm_set1_epi8(kByFirst.seconds[i]));
  __m128i found = _mm_setzero_si128();
#pragma GCC unroll 16
  for (std::size_t f = 0; f < kByFirst.first_count; ++f) {
    __m128i any_second = _mm_setzero_si128();
#pragma GCC unroll 16
    for (std::size_t i = 0; i < kByFirst.second_count; ++i)
      if ((kByFirst.seconds_of[f] >> i) & 1)
        any_second = _mm_or_si128(any_second, is_second[i]);
    const __m128i is_first =
        _mm_cmpeq_epi8(first, _mm_set1_epi8(kByFirst.firsts[f]));
    found = _mm_or_si128(found, _mm_and_si128(is_first, any_second));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

}  // namespace

std::uint64_t keyword_pairs(std::string_view text, std::size_t from,
                            bool capitals_only) {
  constexpr std::size_t kPositions = 64;
#if defined(__SSE2__)
  // Each look reads seventeen characters for sixteen positions.
  constexpr std::size_t kRead = 17;
  if (from + 1 >= text.size()) return 0;
  if (text.size() < kRead)
    return pairs_one_by_one(text, from, kPositions, capitals_only);
  const __m128i case_bit = _mm_set1_epi8(capitals_only ? 0 : 0x20);
  std::uint64_t found = 0;
  for (std::size_t block = 0; block < kPositions; block += 16) {
    const std::size_t at = from + block;
    if (at + kRead <= text.size()) {
      found |= std::uint64_t{pairs_at(text.data() + at, case_bit)} << block;
      continue;
    }
    // The last positions are looked at among the last sixteen, which
    // overlap those already passed: records are short, and this spares
    // them a tail looked at one by one.
    if (at + 1 < text.size()) {
      const std::size_t last = text.size() - kRead;
      found |=
          std::uint64_t{pairs_at(text.data() + last, case_bit) >> (at - last)}
          << block;
    }
    break;
  }
  return found;
#else
  return pairs_one_by_one(text, from, kPositions, capitals_only);
#endif
}

}  // namespace line_keywords_detail

namespace {

// The keywords by their first letter, so that a match is tried only
// against the few that begin with the letter at hand.
struct SameFirstLetter {
  std::array<std::uint8_t, 4> keywords{};
  std::uint8_t count = 0;
};

constexpr auto kByFirstLetter = [] {
  std::array<SameFirstLetter, 26> index{};
  for (std::size_t i = 0; i < kLineKeywords.size(); ++i) {
    SameFirstLetter& same = index[kLineKeywords[i].word[0] - 'A'];
    same.keywords[same.count++] = static_cast<std::uint8_t>(i);
  }
  return index;
}();

constexpr const LineKeyword& keyword_named(std::string_view word) {
  for (const LineKeyword& keyword : kLineKeywords)
    if (keyword.word == word) return keyword;
  throw "no such keyword";  // a compile-time error
}

constexpr const LineKeyword& kGoto = keyword_named("GOTO");
constexpr const LineKeyword& kGosub = keyword_named("GOSUB");

enum class Letters { kNone, kCapitals, kSomeLowerCase };

// Whether `word` (capitals) stands at `pos` in any letter case, and how.
Letters letters_at(std::string_view text, std::size_t pos,
                   std::string_view word) {
  if (text.size() - pos < word.size()) return Letters::kNone;
  Letters found = Letters::kCapitals;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const char c = text[pos + k];
    if (c == word[k]) continue;
    if (upper(c) != word[k]) return Letters::kNone;
    found = Letters::kSomeLowerCase;
  }
  return found;
}

// GO, blanks and TO or SUB, as go_keyword_end reads them.
std::optional<LineKeywordMatch> written_apart_at(std::string_view text,
                                                 std::size_t pos) {
  const Letters go = letters_at(text, pos, "GO");
  if (go == Letters::kNone) return std::nullopt;
  const std::size_t end = go_keyword_end(text, pos + 2);
  if (end == std::string_view::npos) return std::nullopt;
  // SUB ends in B, TO in O.
  const bool sub = upper(text[end - 1]) == 'B';
  const std::size_t second = end - (sub ? 3 : 2);
  const bool capitals = go == Letters::kCapitals &&
                        letters_at(text, second, sub ? "SUB" : "TO") ==
                            Letters::kCapitals;
  return LineKeywordMatch{sub ? &kGosub : &kGoto, pos, end, true, capitals};
}

// Every keyword has at most eight letters, and most stand well before the
// end of their record: eight characters read at once tell whether the
// keyword's letters stand there, in a few operations without a branch for
// each letter.  Letters differ from their lower case in bit 5 alone, so a
// character with that bit set equals a letter's lower case exactly when it
// is that letter in either case.  Against a comparison letter by letter,
// the look-ups of kv-plain's scan take a quarter fewer instructions, and
// half as many of their branches are mispredicted.
constexpr std::size_t kWordBytes = 8;

struct WordBytes {
  std::uint64_t capitals = 0;    // the word's letters, from the low byte on
  std::uint64_t case_bits = 0;   // bit 5 of each of its bytes
  std::uint64_t used_bytes = 0;  // all bits of each of its bytes
};

constexpr auto kKeywordBytes = [] {
  std::array<WordBytes, kLineKeywords.size()> words{};
  for (std::size_t i = 0; i < kLineKeywords.size(); ++i) {
    const std::string_view word = kLineKeywords[i].word;
    for (std::size_t k = 0; k < word.size(); ++k) {
      const unsigned shift = static_cast<unsigned>(8 * k);
      words[i].capitals |= std::uint64_t{static_cast<unsigned char>(word[k])}
                           << shift;
      words[i].case_bits |= std::uint64_t{0x20} << shift;
      words[i].used_bytes |= std::uint64_t{0xFF} << shift;
    }
  }
  return words;
}();

static_assert(std::endian::native == std::endian::little);
static_assert(std::ranges::all_of(kLineKeywords, [](const LineKeyword& k) {
  return k.word.size() <= kWordBytes;
}));

// letters_at for a keyword of the table, with eight characters at hand
// (`chars`, the first in the low byte).
Letters keyword_letters(std::uint64_t chars, const WordBytes& word) {
  const std::uint64_t used = chars & word.used_bytes;
  if (used == word.capitals) return Letters::kCapitals;
  if ((used | word.case_bits) == (word.capitals | word.case_bits))
    return Letters::kSomeLowerCase;
  return Letters::kNone;
}

// The letters of keyword `index` at `pos`, by whichever way fits.
Letters letters_of_keyword(std::string_view text, std::size_t pos,
                           std::size_t index) {
  if (text.size() - pos < kWordBytes)
    return letters_at(text, pos, kLineKeywords[index].word);
  std::uint64_t chars;
  std::memcpy(&chars, text.data() + pos, kWordBytes);
  return keyword_letters(chars, kKeywordBytes[index]);
}

}  // namespace

std::optional<LineKeywordMatch> line_keyword_at(std::string_view text,
                                                std::size_t pos) {
  if (pos >= text.size() || !is_letter(text[pos])) return std::nullopt;
  const char letter = upper(text[pos]);
  const SameFirstLetter& same = kByFirstLetter[letter - 'A'];
  for (std::size_t i = 0; i < same.count; ++i) {
    const LineKeyword& keyword = kLineKeywords[same.keywords[i]];
    const Letters letters = letters_of_keyword(text, pos, same.keywords[i]);
    if (letters != Letters::kNone)
      return LineKeywordMatch{&keyword, pos, pos + keyword.word.size(), false,
                              letters == Letters::kCapitals};
  }
  if (letter == 'G') return written_apart_at(text, pos);
  return std::nullopt;
}

}  // namespace kv

namespace kv {

LineRange read_line_range(std::string_view text, std::size_t pos) {
  LineRange range;
  const auto end_at = [&](std::size_t at) {
    if (at < text.size() && is_digit(text[at])) {
      const LineNumberText number = read_line_number(text, at);
      return std::pair{std::optional{number}, number.end};
    }
    const bool current = at < text.size() && text[at] == '.';
    return std::pair{std::optional<LineNumberText>{}, current ? at + 1 : at};
  };
  const std::size_t first_at = skip_blanks_and_tabs(text, pos);
  auto [first, first_end] = end_at(first_at);
  range.first = first;
  range.end = first_end == first_at ? pos : first_end;
  const std::size_t dash = skip_blanks_and_tabs(text, first_end);
  if (dash == text.size() || text[dash] != '-') return range;
  range.dash = true;
  auto [last, last_end] = end_at(skip_blanks_and_tabs(text, dash + 1));
  range.last = last;
  range.end = last || last_end != skip_blanks_and_tabs(text, dash + 1)
                  ? last_end
                  : dash + 1;
  return range;
}

namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

bool is_arithmetic(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '\\' || c == '^';
}
bool is_relational(char c) { return c == '<' || c == '>' || c == '='; }
// What a word of code is made of, its type suffix included.
bool is_word_char(char c) {
  return is_letter_or_digit(c) || c == '.' || is_type_suffix(c);
}

// The relational operator at `pos` (<, >, =, <>, ><, <=, =<, >=, =>): its
// end, and how ERL on its left stands to the number on its right.
struct Relational {
  std::size_t end = 0;
  ErlRelation relation = ErlRelation::kEqual;
};
std::optional<Relational> relational_at(std::string_view text,
                                        std::size_t pos) {
  if (pos >= text.size() || !is_relational(text[pos])) return std::nullopt;
  std::size_t end = pos + 1;
  if (end < text.size() && is_relational(text[end]) && text[end] != text[pos])
    ++end;
  const std::string_view op = text.substr(pos, end - pos);
  const bool less = op.find('<') != std::string_view::npos;
  const bool greater = op.find('>') != std::string_view::npos;
  const bool equal = op.find('=') != std::string_view::npos;
  ErlRelation relation = ErlRelation::kEqual;
  if (less && greater)
    relation = ErlRelation::kNotEqual;
  else if (less)
    relation = equal ? ErlRelation::kLessOrEqual : ErlRelation::kLess;
  else if (greater)
    relation = equal ? ErlRelation::kGreaterOrEqual : ErlRelation::kGreater;
  return Relational{end, relation};
}

// `n op ERL` is `ERL op' n` with the operator turned round.
ErlRelation turned_round(ErlRelation relation) {
  switch (relation) {
    case ErlRelation::kLess:
      return ErlRelation::kGreater;
    case ErlRelation::kGreater:
      return ErlRelation::kLess;
    case ErlRelation::kLessOrEqual:
      return ErlRelation::kGreaterOrEqual;
    case ErlRelation::kGreaterOrEqual:
      return ErlRelation::kLessOrEqual;
    case ErlRelation::kEqual:
    case ErlRelation::kNotEqual:
      break;
  }
  return relation;
}

// Behind the digits of a number ending at `end`: its fraction, exponent
// and type suffix, which make it a number of another kind (1.5, 1E2, 10#).
std::size_t literal_end(std::string_view text, std::size_t end) {
  std::size_t at = end;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && is_digit(text[at])) ++at;
  }
  if (at < text.size() && (upper(text[at]) == 'E' || upper(text[at]) == 'D')) {
    const std::size_t sign = at + 1;
    const bool signed_exponent =
        sign < text.size() && (text[sign] == '+' || text[sign] == '-');
    const std::size_t digit = signed_exponent ? sign + 1 : sign;
    if (digit < text.size() && is_digit(text[digit])) {
      at = digit;
      while (at < text.size() && is_digit(text[at])) ++at;
    }
  }
  if (at < text.size() && is_type_suffix(text[at])) ++at;
  return at;
}

// The word of code whose last character stands before `to`, in capitals.
std::string word_before(std::string_view text, std::size_t to) {
  std::size_t from = to;
  while (from > 0 && is_word_char(text[from - 1])) --from;
  return upper_cased(text.substr(from, to - from));
}

bool is_one_of(std::string_view word,
               std::initializer_list<std::string_view> words) {
  for (const std::string_view w : words)
    if (word == w) return true;
  return false;
}

// Words after which a parenthesis opens an operand, not the arguments of
// an array or a function.
bool opens_an_operand(std::string_view word) {
  return is_one_of(
      word, {"IF", "NOT", "AND", "OR", "XOR", "EQV", "IMP", "WHILE", "PRINT",
             "LPRINT", "THEN", "ELSE", "ON", "TO", "STEP", "USING"});
}

// The words that end the operands of a comparison: the logical operators
// and what follows a condition.
constexpr std::string_view kConditionEnds[] = {"THEN", "ELSE", "GOTO", "GOSUB",
                                               "AND",  "OR",   "XOR",  "EQV",
                                               "IMP",  "NOT",  "REM"};

// Whether such a word begins at `pos`; a number may run into it (THEN100).
bool ends_a_condition_at(std::string_view text, std::size_t pos) {
  for (const std::string_view word : kConditionEnds)
    if (word_at(text, pos, word)) return true;
  return false;
}

bool is_condition_end(std::string_view word) {
  for (const std::string_view end : kConditionEnds)
    if (word == end) return true;
  return false;
}

// Whether an operand ends at `pos`: the statement, the condition or an
// enclosing parenthesis ends there.
bool operand_ends_at(std::string_view text, std::size_t pos) {
  if (pos == text.size()) return true;
  const char c = text[pos];
  return c == ':' || c == '\'' || c == ',' || c == ';' || c == ')' ||
         c == '"' || c == '\n' || c == '\r' || ends_a_condition_at(text, pos);
}

// Arithmetic that leaves its operand as it was: + 0, - 0, * 1, / 1, \ 1,
// ^ 1.  Returns the end of it at `pos`, or kNowhere.
std::size_t identity_end(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return kNowhere;
  const char op = text[pos];
  std::int32_t neutral = 0;
  if (op == '+' || op == '-')
    neutral = 0;
  else if (op == '*' || op == '/' || op == '\\' || op == '^')
    neutral = 1;
  else
    return kNowhere;
  const std::size_t digit = skip_blanks_and_tabs(text, pos + 1);
  if (digit == text.size() || !is_digit(text[digit])) return kNowhere;
  const LineNumberText number = read_line_number(text, digit);
  if (number.line != neutral || literal_end(text, number.end) != number.end)
    return kNowhere;
  return number.end;
}

// Reads the comparison around one ERL.
class ErlReader {
 public:
  ErlReader(std::string_view text, std::size_t begin, std::size_t end)
      : text_(text), begin_(begin), end_(end) {}

  std::vector<ErlNumber> read();

 private:
  enum class Left { kNothing, kNumberFirst, kUnclear };
  Left read_left();
  std::size_t past_erl_operand();
  std::optional<ErlNumber> number_operand(std::size_t op_end,
                                          ErlRelation relation, bool& unclear);
  std::vector<ErlNumber> numbers_of_comparison() const;

  std::string_view text_;
  std::size_t begin_, end_;
  std::size_t opens_ = 0;   // parentheses opened right before ERL
  std::size_t closes_ = 0;  // those closed behind it
  std::optional<ErlNumber> number_first_;
};

std::vector<ErlNumber> ErlReader::read() {
  // ERL$ and ERL% are names.
  if (end_ < text_.size() && is_type_suffix(text_[end_])) return {};
  const Left left = read_left();
  const std::size_t behind = past_erl_operand();
  const std::optional<Relational> op = relational_at(text_, behind);
  if (left == Left::kUnclear) return numbers_of_comparison();
  if (left == Left::kNumberFirst) {
    if (operand_ends_at(text_, behind) && closes_ == opens_)
      return {*number_first_};
    return numbers_of_comparison();
  }
  if (op) {
    bool unclear = false;
    const auto number = number_operand(op->end, op->relation, unclear);
    if (number) return {*number};
    if (unclear) return numbers_of_comparison();
    return {};
  }
  if (behind < text_.size() &&
      (is_arithmetic(text_[behind]) || word_at(text_, behind, "MOD")))
    return numbers_of_comparison();
  return {};
}

// What stands before ERL and the parentheses opened right before it: a
// number it is compared with (100 = ERL, (100) < (ERL)), arithmetic or an
// array or function that takes it (X + ERL, A(ERL)), or neither.
ErlReader::Left ErlReader::read_left() {
  std::size_t at = back_over_blanks_and_tabs(text_, begin_);
  while (at > 0 && text_[at - 1] == '(') {
    ++opens_;
    at = back_over_blanks_and_tabs(text_, at - 1);
  }
  if (at == 0) return Left::kNothing;
  const char before = text_[at - 1];
  if (is_arithmetic(before) || word_before(text_, at) == "MOD")
    return Left::kUnclear;
  if (is_word_char(before))
    return opens_ == 0 || opens_an_operand(word_before(text_, at))
               ? Left::kNothing
               : Left::kUnclear;
  if (!is_relational(before)) return Left::kNothing;

  // An operator: the operand before it, if it is a number.
  std::size_t op = at - 1;
  if (op > 0 && is_relational(text_[op - 1]) && text_[op - 1] != text_[op])
    --op;
  const std::optional<Relational> relational = relational_at(text_, op);
  if (!relational || relational->end != at) return Left::kNothing;
  std::size_t operand_end = back_over_blanks_and_tabs(text_, op);
  std::size_t closes = 0;
  while (operand_end > 0 && text_[operand_end - 1] == ')') {
    ++closes;
    operand_end = back_over_blanks_and_tabs(text_, operand_end - 1);
  }
  // X = ERL: ERL compared with no number.
  if (operand_end == 0 || !is_digit(text_[operand_end - 1]))
    return closes == 0 ? Left::kNothing : Left::kUnclear;
  std::size_t digit = operand_end;
  for (;;) {
    while (digit > 0 && is_digit(text_[digit - 1])) --digit;
    const std::size_t blanks = back_over_blanks_and_tabs(text_, digit);
    if (blanks == digit || blanks == 0 || !is_digit(text_[blanks - 1])) break;
    digit = blanks;
  }
  // X1 = ERL, 1.5 = ERL, &H10 = ERL: no whole number.
  if (digit > 0 && (is_word_char(text_[digit - 1]) || text_[digit - 1] == '&'))
    return Left::kNothing;
  const LineNumberText number = read_line_number(text_, digit);
  if (number.end != operand_end) return Left::kNothing;
  std::size_t operand_start = back_over_blanks_and_tabs(text_, digit);
  for (std::size_t i = 0; i < closes; ++i) {
    if (operand_start == 0 || text_[operand_start - 1] != '(')
      return Left::kUnclear;
    operand_start = back_over_blanks_and_tabs(text_, operand_start - 1);
  }
  if (operand_start > 0) {
    const char c = text_[operand_start - 1];
    if (is_arithmetic(c) || is_relational(c) ||
        word_before(text_, operand_start) == "MOD" ||
        (closes > 0 && is_word_char(c) &&
         !opens_an_operand(word_before(text_, operand_start))))
      return Left::kUnclear;
  }
  number_first_ = ErlNumber{number, turned_round(relational->relation)};
  return Left::kNumberFirst;
}

// Behind ERL's operand: the parentheses opened right before it closed, and
// arithmetic that leaves it as it is.  Where the operand ends, the
// comparison starts.
std::size_t ErlReader::past_erl_operand() {
  std::size_t at = end_;
  for (;;) {
    at = skip_blanks_and_tabs(text_, at);
    if (at < text_.size() && text_[at] == ')' && closes_ < opens_) {
      ++closes_;
      ++at;
    } else if (const std::size_t identity = identity_end(text_, at);
               identity != kNowhere) {
      at = identity;
    } else {
      return at;
    }
  }
}

// The number behind the operator that ends at `op_end`, when it is one for
// sure (in parentheses, with a plus sign or arithmetic that leaves it as it
// is); `unclear` when something else stands there, or more than the number.
std::optional<ErlNumber> ErlReader::number_operand(std::size_t op_end,
                                                   ErlRelation relation,
                                                   bool& unclear) {
  std::size_t at = skip_blanks_and_tabs(text_, op_end);
  std::size_t opens = 0;
  while (at < text_.size() && text_[at] == '(') {
    ++opens;
    at = skip_blanks_and_tabs(text_, at + 1);
  }
  if (at < text_.size() && text_[at] == '+')
    at = skip_blanks_and_tabs(text_, at + 1);
  // A negative number is no line, and nothing ERL equals.
  if (at < text_.size() && text_[at] == '-') return std::nullopt;
  if (at == text_.size() || !is_digit(text_[at])) {
    unclear = true;
    return std::nullopt;
  }
  const LineNumberText number = read_line_number(text_, at);
  // ERL = 30! and ERL = 30.0 still name line 30, as the interpreter's own
  // renumbering has it.
  at = literal_end(text_, number.end);
  for (;;) {
    at = skip_blanks_and_tabs(text_, at);
    if (at < text_.size() && text_[at] == ')' && opens > 0) {
      --opens;
      ++at;
    } else if (at < text_.size() && text_[at] == ')' && closes_ < opens_) {
      ++closes_;
      ++at;
    } else if (const std::size_t identity = identity_end(text_, at);
               identity != kNowhere) {
      at = identity;
    } else {
      break;
    }
  }
  if (opens > 0 || !operand_ends_at(text_, at)) {
    unclear = true;
    return std::nullopt;
  }
  return ErlNumber{number, relation};
}

// Every whole number of the comparison that ERL stands in, when it holds a
// relational operator: from the start of its operands (behind the
// statement's start, a logical operator, a comma or a string) to their
// end, over the parentheses that enclose ERL.
std::vector<ErlNumber> ErlReader::numbers_of_comparison() const {
  std::size_t start = begin_;
  std::size_t depth = 0;    // parentheses closed to the left of ERL
  std::size_t outward = 0;  // those opened around it
  while (start > 0) {
    const char c = text_[start - 1];
    if (c == '"' || c == ':' || c == '\'' ||
        ((c == ',' || c == ';') && depth == 0))
      break;
    if (is_word_char(c)) {
      std::size_t word = start;
      while (word > 0 && is_word_char(text_[word - 1])) --word;
      const std::string capitals = word_before(text_, start);
      if (is_one_of(capitals, {"IF", "WHILE", "PRINT", "LPRINT"}) ||
          is_condition_end(capitals))
        break;
      start = word;
      continue;
    }
    if (c == ')') ++depth;
    if (c == '(') {
      if (depth > 0)
        --depth;
      else
        ++outward;
    }
    --start;
  }
  std::vector<ErlNumber> numbers;
  bool compared = false;
  depth = 0;
  for (std::size_t at = start; at < text_.size();) {
    const char c = text_[at];
    if (c == ':' || c == '\'' || c == '\n' ||
        ((c == ',' || c == ';') && depth == 0) ||
        (c == ')' && depth == 0 && outward == 0) ||
        (at >= end_ && ends_a_condition_at(text_, at)))
      break;
    if (c == '"') {
      at = string_end(text_, at);
    } else if (is_digit(c) && (at == 0 || (!is_word_char(text_[at - 1]) &&
                                           text_[at - 1] != '&'))) {
      const LineNumberText number = read_line_number(text_, at);
      at = literal_end(text_, number.end);
      if (at == number.end) numbers.push_back({number, std::nullopt});
    } else if (is_word_char(c)) {
      while (at < text_.size() && is_word_char(text_[at])) ++at;
    } else {
      compared |= is_relational(c);
      if (c == '(') ++depth;
      if (c == ')') {
        if (depth > 0)
          --depth;
        else
          --outward;
      }
      ++at;
    }
  }
  if (!compared) return {};
  return numbers;
}

}  // namespace

std::vector<ErlNumber> erl_comparison(std::string_view text, std::size_t from,
                                      std::size_t begin, std::size_t end) {
  // The reader sees the statements alone, so that no operand reaches into
  // the line number.
  from = std::min(from, begin);
  std::vector<ErlNumber> numbers =
      ErlReader(text.substr(from), begin - from, end - from).read();
  for (ErlNumber& n : numbers) {
    n.number.start += from;
    n.number.end += from;
  }
  return numbers;
}

}  // namespace kv
