#include "common/line_references.h"

namespace kv {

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
