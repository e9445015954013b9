// The keywords that line numbers follow in a BASIC record, in one table,
// and how they are recognised where their letters begin: in any letter
// case, GOTO and GOSUB also written apart (go_keyword_end).  Where a match
// counts is each program's policy: kv-plain keeps the numbers behind every
// one, inside strings, comments and longer words too (an extra kept number
// does no harm, a lost one breaks a jump); kv-renum changes only those its
// reading of the code finds as words.  The numbers behind a keyword are
// read by each program's rule as well: kv-plain takes every run of digits
// of a list, kv-renum reads a number exactly as the interpreter does
// (blanks inside it too), for it writes the number anew.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace kv
