// The keywords that line numbers follow in a BASIC record, in one table,
// and how they are recognised where their letters begin: in any letter
// case, GOTO and GOSUB also written apart (go_keyword_end).  Then how the
// numbers behind them are read, as the interpreter reads them: one, a list
// or a range, blanks and tabs between digits counting for nothing
// (ON X GOTO 10, 20 30 names lines 10 and 2030), and the numbers that ERL
// is compared with.  Every program reads the numbers by these rules; where
// a match counts is each program's policy: kv-plain keeps the numbers
// behind every one, inside strings, comments and longer words too (an
// extra kept number does no harm, a lost one breaks a jump); kv-renum
// changes only those that its reading of the code finds as words
// (code_references.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/basic_text.h"

namespace kv {

// What stands behind a line-number keyword.
enum class LineNumbers {
  kList,           // GOTO, GOSUB: ON X GOTO 10, 20
  kOne,            // THEN 100, RESUME 200
  kRange,          // DELETE, LIST, LLIST: 100-200, -200 or 100-
  kComparison,     // ERL: a relational operator and a number
  kAfterFileName,  // CHAIN: its start line, behind the file name
};

// Which lines a keyword's numbers name.
enum class LinesOf {
  kProgram,         // lines the program goes to, reads, deletes or tests
  kListing,         // LIST, LLIST, EDIT: lines to show or edit
  kChainedProgram,  // CHAIN: a line of the program that it loads
};

struct LineKeyword {
  std::string_view word;  // in capitals
  LineNumbers numbers;
  LinesOf lines;
  // Also written together with its number, as GOTO100 or THEN100.
  bool runs_in;
};

// Every keyword that a line number may follow.
inline constexpr std::array kLineKeywords = std::to_array<LineKeyword>({
    {"GOTO", LineNumbers::kList, LinesOf::kProgram, true},
    {"GOSUB", LineNumbers::kList, LinesOf::kProgram, true},
    {"THEN", LineNumbers::kOne, LinesOf::kProgram, true},
    {"ELSE", LineNumbers::kOne, LinesOf::kProgram, true},
    {"RESTORE", LineNumbers::kOne, LinesOf::kProgram, true},
    {"RESUME", LineNumbers::kOne, LinesOf::kProgram, true},
    {"RETURN", LineNumbers::kOne, LinesOf::kProgram, true},
    {"RUN", LineNumbers::kOne, LinesOf::kProgram, true},
    {"ERL", LineNumbers::kComparison, LinesOf::kProgram, false},
    {"DELETE", LineNumbers::kRange, LinesOf::kProgram, false},
    {"CHAIN", LineNumbers::kAfterFileName, LinesOf::kChainedProgram, false},
    {"EDIT", LineNumbers::kOne, LinesOf::kListing, false},
    {"LIST", LineNumbers::kRange, LinesOf::kListing, false},
    {"LLIST", LineNumbers::kRange, LinesOf::kListing, false},
});

// A keyword found in a record.
struct LineKeywordMatch {
  const LineKeyword* keyword = nullptr;
  std::size_t begin = 0;  // its first letter
  // Behind its last letter (of TO or SUB when it is written apart): where
  // its numbers are read from.
  std::size_t end = 0;
  bool written_apart = false;  // GO TO, GO SUB
  bool capitals = false;       // no letter of it in lower case
  bool operator==(const LineKeywordMatch&) const = default;
};

// The keyword whose letters stand at `pos` of `text`, in any letter case,
// whatever stands before and behind them.
std::optional<LineKeywordMatch> line_keyword_at(std::string_view text,
                                                std::size_t pos);

namespace line_keywords_detail {

// The first two letters of the keywords (GO written apart begins as GOTO
// does), as a set of byte pairs: one in any letter case, one in capitals.
// Most letters of a record begin no keyword, and the pair tells nearly all
// of them at once, with one look-up in a table of bits.
class LetterPairs {
 public:
  constexpr explicit LetterPairs(bool capitals_only) {
    for (const LineKeyword& keyword : kLineKeywords)
      for (const char first : spellings(keyword.word[0], capitals_only))
        for (const char second : spellings(keyword.word[1], capitals_only))
          add(first, second);
  }
  bool contains(char first, char second) const {
    const unsigned pair = index(first, second);
    return ((bits_[pair / 64] >> (pair % 64)) & 1) != 0;
  }

 private:
  static constexpr unsigned index(char first, char second) {
    return static_cast<unsigned char>(first) << 8 |
           static_cast<unsigned char>(second);
  }
  static constexpr std::array<char, 2> spellings(char capital,
                                                 bool capitals_only) {
    return {capital,
            capitals_only ? capital : static_cast<char>(capital - 'A' + 'a')};
  }
  constexpr void add(char first, char second) {
    const unsigned pair = index(first, second);
    bits_[pair / 64] |= std::uint64_t{1} << (pair % 64);
  }

  std::array<std::uint64_t, 65536 / 64> bits_{};
};

inline constexpr LetterPairs kAnyCase{false};
inline constexpr LetterPairs kCapitals{true};

// What may follow the first two letters of a keyword, in any letter case:
// for each pair, its third letters (bit 0 for A) and, for the GO of GO TO,
// a blank (bit 26).  Looked at only where a pair stands: it tells READ
// from RESTORE and INDEX from DELETE.
constexpr unsigned kBlankBit = 26;
inline constexpr auto kThirdLetters = [] {
  std::array<std::array<std::uint32_t, 26>, 26> third{};
  const auto add = [&](std::string_view spelling, unsigned bit) {
    third[spelling[0] - 'A'][spelling[1] - 'A'] |= std::uint32_t{1} << bit;
  };
  for (const LineKeyword& keyword : kLineKeywords)
    add(keyword.word, static_cast<unsigned>(keyword.word[2] - 'A'));
  add("GO", kBlankBit);
  return third;
}();

// `first` and `second` are letters, as every pair of kAnyCase is.
inline bool may_be_third(char first, char second, char third) {
  if (!is_letter(third) && third != ' ') return false;
  const std::uint32_t allowed =
      kThirdLetters[upper(first) - 'A'][upper(second) - 'A'];
  const unsigned bit =
      third == ' ' ? kBlankBit : static_cast<unsigned>(upper(third) - 'A');
  return ((allowed >> bit) & 1) != 0;
}

// Of the 64 positions from `from` on, those whose character and the next
// are the first two letters of a keyword (in capitals alone, with
// `capitals_only`): bit k for position from + k.  Most characters of a
// record begin no keyword; this looks at them sixteen at a time where the
// processor allows, which takes a fifth off kv-plain's run.
std::uint64_t keyword_pairs(std::string_view text, std::size_t from,
                            bool capitals_only);

}  // namespace line_keywords_detail

// Whether a keyword may stand at `pos`, judged by its first three
// characters (the first two in capitals only, with `capitals_only`).
inline bool may_begin_line_keyword(std::string_view text, std::size_t pos,
                                   bool capitals_only = false) {
  if (pos + 2 >= text.size()) return false;
  const auto& pairs = capitals_only ? line_keywords_detail::kCapitals
                                    : line_keywords_detail::kAnyCase;
  return pairs.contains(text[pos], text[pos + 1]) &&
         line_keywords_detail::may_be_third(text[pos], text[pos + 1],
                                            text[pos + 2]);
}

// Calls `visit(match)` for every keyword whose letters begin at or after
// `from`, wherever it stands; with `capitals_only`, for those written in
// capitals alone.
template <typename Visit>
void for_each_line_keyword(std::string_view text, std::size_t from,
                           bool capitals_only, Visit&& visit) {
  for (std::size_t base = from; base + 2 < text.size(); base += 64) {
    std::uint64_t pairs =
        line_keywords_detail::keyword_pairs(text, base, capitals_only);
    for (; pairs != 0; pairs &= pairs - 1) {
      const std::size_t pos = base + static_cast<std::size_t>(
                                         __builtin_ctzll(pairs));
      // keyword_pairs has found exactly the pairs: only the third
      // character is left to look at (a second look at the pair cost
      // kv-plain a sixteenth of its run).
      if (pos + 2 >= text.size() ||
          !line_keywords_detail::may_be_third(text[pos], text[pos + 1],
                                              text[pos + 2]))
        continue;
      const std::optional<LineKeywordMatch> match = line_keyword_at(text, pos);
      if (match && (match->capitals || !capitals_only)) visit(*match);
    }
  }
}

// A value above every line number, for a number too long to be one.
inline constexpr std::int32_t kNoSuchLine = 65536;

// A number that names a line, as the interpreter reads it behind a
// keyword: a run of digits in which blanks and tabs between two digits
// count for nothing, so that GOTO 1 0 0 goes to line 100.
struct LineNumberText {
  std::size_t start = 0;  // its first digit
  std::size_t end = 0;    // behind its last digit
  // Its value, or kNoSuchLine for one past kHighestLine.
  std::int32_t line = 0;
  // Its digits as to_number converts them, modulo 2^32: the value a
  // program that keeps any number may compare with its lines.
  std::int32_t converted = 0;
  bool operator==(const LineNumberText&) const = default;
};

// The number whose first digit is at `digit`.  Both values are made in
// the one walk over the digits, kept in place: kv-plain reads every number
// behind every keyword, and a second walk, or a call for each number,
// cost it a twentieth of its run.  The value is kept modulo 2^64, which
// keeps it modulo 2^32 too, and once past kHighestLine it stays past it.
[[gnu::always_inline]] inline LineNumberText read_line_number(
    std::string_view text, std::size_t digit) {
  const char* const at = text.data();
  const std::size_t size = text.size();
  std::uint64_t value = 0;
  bool past_last_line = false;
  std::size_t end = digit;
  for (;;) {
    for (unsigned d;
         end < size && (d = static_cast<unsigned char>(at[end]) - '0') <= 9;
         ++end) {
      value = value * 10 + d;
      past_last_line |= value > static_cast<std::uint64_t>(kHighestLine);
    }
    // Most numbers end in no blank, or in one with no digit behind it.
    if (end == size || !is_blank_or_tab(at[end])) break;
    const std::size_t next = skip_blanks_and_tabs(text, end);
    if (next == size || !is_digit(at[next])) break;
    end = next;
  }
  return {digit, end,
          past_last_line ? kNoSuchLine : static_cast<std::int32_t>(value),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(value))};
}

// The one number that THEN, ELSE, RESUME and the like take, behind blanks
// and tabs from `pos` on; none when no digit stands there.
inline std::optional<LineNumberText> line_number_behind(std::string_view text,
                                                        std::size_t pos) {
  const std::size_t digit = skip_blanks_and_tabs(text, pos);
  if (digit == text.size() || !is_digit(text[digit])) return std::nullopt;
  return read_line_number(text, digit);
}

// The numbers of a list as GOTO and GOSUB take them from `pos` on
// (ON X GOTO 10, 20,,30): commas separate them, and a place may be left
// empty.  Calls `visit(number)` for each, in order, and returns the
// position behind the list's last number or comma (`pos` for none).
template <typename Visit>
std::size_t read_line_number_list(std::string_view text, std::size_t pos,
                                  Visit&& visit) {
  std::size_t end = pos;
  bool number_may_follow = true;
  for (;;) {
    const std::size_t next = skip_blanks_and_tabs(text, end);
    if (next == text.size()) return end;
    if (number_may_follow && is_digit(text[next])) {
      const LineNumberText number = read_line_number(text, next);
      visit(number);
      end = number.end;
      number_may_follow = false;
    } else if (text[next] == ',') {
      end = next + 1;
      number_may_follow = true;
    } else {
      return end;
    }
  }
}

// A range as LIST, LLIST and DELETE take it: 100-200, -200, 100- or one
// line; a period for either end names the current line.
struct LineRange {
  std::optional<LineNumberText> first;
  std::optional<LineNumberText> last;
  bool dash = false;    // a range, not one line
  std::size_t end = 0;  // behind what was read
};
LineRange read_line_range(std::string_view text, std::size_t pos);

// How ERL is compared with a number, written with ERL first: 100 > ERL is
// ERL < 100.
enum class ErlRelation {
  kEqual,
  kNotEqual,
  kLess,
  kGreater,
  kLessOrEqual,
  kGreaterOrEqual,
};

// A number that stands in a comparison with ERL.
struct ErlNumber {
  LineNumberText number;
  // How ERL itself is compared with it, where the form says so for sure:
  // ERL = 100, (ERL) >= 100, 100 < ERL, ERL + 0 = (100), ERL * 1 <> 100.
  // None for a number that may be a line compared with ERL in a form that
  // cannot be read for sure: ERL + 10 = 30, FN A(ERL) = 30, ERL = X + 30,
  // ERL MOD 100 = 30.
  std::optional<ErlRelation> relation;
  bool operator==(const ErlNumber&) const = default;
};

// The numbers that the ERL whose letters are [begin, end) of `text` is
// compared with: the one number of a form read for sure, or every whole
// number of the comparison of a form that is not (its operands up to the
// logical operators, THEN, ELSE, the commas and the statement's end
// around it), in the order they stand.  None where ERL is compared with no
// number: PRINT ERL, IF ERL = X, IF ERL THEN.  The text around ERL is read
// as code; whether ERL stands as a word of code there is the caller's
// policy, and so is `from`: where the statements of `text` begin, behind
// the line number, which the operands never reach before.
std::vector<ErlNumber> erl_comparison(std::string_view text, std::size_t from,
                                      std::size_t begin, std::size_t end);

}  // namespace kv
