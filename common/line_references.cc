#include "common/line_references.h"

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
// Compares sixteen positions at once with each pair.  Letters differ from
// their lower case in bit 5 alone, and every character of a pair is a
// letter, so with that bit cleared they compare in any letter case exactly.
class SixteenAtOnce {
 public:
  explicit SixteenAtOnce(bool capitals_only)
      : case_bit_(_mm_set1_epi8(capitals_only ? 0 : 0x20)) {
    for (std::size_t i = 0; i < kPairs.second; ++i) {
      firsts_[i] = _mm_set1_epi8(kPairs.first[i].first);
      seconds_[i] = _mm_set1_epi8(kPairs.first[i].second);
    }
  }

  // Bit k set where the characters at k and k + 1 of the seventeen from
  // `at` are a pair.
  unsigned pairs_at(const char* at) const {
    const __m128i first = _mm_andnot_si128(
        case_bit_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    const __m128i second = _mm_andnot_si128(
        case_bit_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)));
    __m128i found = _mm_setzero_si128();
    for (std::size_t i = 0; i < kPairs.second; ++i)
      found = _mm_or_si128(found,
                           _mm_and_si128(_mm_cmpeq_epi8(first, firsts_[i]),
                                         _mm_cmpeq_epi8(second, seconds_[i])));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }

 private:
  __m128i case_bit_;
  __m128i firsts_[kLineKeywords.size()];
  __m128i seconds_[kLineKeywords.size()];
};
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
  const SixteenAtOnce looks(capitals_only);
  std::uint64_t found = 0;
  for (std::size_t block = 0; block < kPositions; block += 16) {
    const std::size_t at = from + block;
    if (at + kRead <= text.size()) {
      found |= std::uint64_t{looks.pairs_at(text.data() + at)} << block;
      continue;
    }
    // The last positions are looked at among the last sixteen, which
    // overlap those already passed: records are short, and this spares
    // them a tail looked at one by one.
    if (at + 1 < text.size()) {
      const std::size_t last = text.size() - kRead;
      found |= std::uint64_t{looks.pairs_at(text.data() + last) >> (at - last)}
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

}  // namespace

std::optional<LineKeywordMatch> line_keyword_at(std::string_view text,
                                                std::size_t pos) {
  if (pos >= text.size() || !is_letter(text[pos])) return std::nullopt;
  const char letter = upper(text[pos]);
  const SameFirstLetter& same = kByFirstLetter[letter - 'A'];
  for (std::size_t i = 0; i < same.count; ++i) {
    const LineKeyword& keyword = kLineKeywords[same.keywords[i]];
    const Letters letters = letters_at(text, pos, keyword.word);
    if (letters != Letters::kNone)
      return LineKeywordMatch{&keyword, pos, pos + keyword.word.size(), false,
                              letters == Letters::kCapitals};
  }
  if (letter == 'G') return written_apart_at(text, pos);
  return std::nullopt;
}

}  // namespace kv
