#include "common/line_references.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
