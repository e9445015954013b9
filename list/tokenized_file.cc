/*
 * Splits a saved program into its lines. read_tokenized_file checks the mark, then walks the
 * records from front to back, with text_end finding where each body stops. A failure returns the
 * lines already read along with the error.
 */
#include "list/tokenized_file.h"

#include "list/number_tokens.h"

namespace kv::list {
namespace {

// Low byte first. The caller must have checked that both bytes are there.
std::uint16_t word_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(
      static_cast<unsigned char>(bytes[at]) |
      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The end of the text that begins at `at`: the position of its closing 00,
// or nothing when the bytes end first.
std::optional<std::size_t> text_end(std::string_view bytes, std::size_t at) {
  while (at < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c == 0) return at;
    // The step may land past the end when a number is cut short; the loop then ends and the line
    // is reported as truncated.
    at += 1 + number_payload(c);
  }
  return std::nullopt;
}

}  // namespace

TokenizedFile read_tokenized_file(std::string_view bytes) {
  using Kind = TokenizedFileError::Kind;
  TokenizedFile file;
  std::optional<std::uint16_t> previous;
  const auto fail = [&](Kind kind, std::optional<std::uint16_t> line = {}) {
    file.error = TokenizedFileError{kind, line, previous};
    return file;
  };
  if (bytes.empty()) return fail(Kind::kEmpty);
  const unsigned char mark = static_cast<unsigned char>(bytes[0]);
  if (mark == kProtectedMark) return fail(Kind::kProtected);
  if (mark != kTokenizedMark) return fail(Kind::kNotTokenized);
  std::size_t at = 1;
  for (;;) {
    // A file that stops exactly between records lacks only its end; a single byte more is half a
    // pointer and counts as truncated.
    if (at == bytes.size()) return fail(Kind::kNoEnd);
    if (at + 2 > bytes.size()) return fail(Kind::kTruncated);
    if (word_at(bytes, at) == 0) return file;
    if (at + 4 > bytes.size()) return fail(Kind::kTruncated);
    const std::uint16_t number = word_at(bytes, at + 2);
    if (previous && number <= *previous) return fail(Kind::kOutOfOrder, number);
    const std::optional<std::size_t> end = text_end(bytes, at + 4);
    if (!end) return fail(Kind::kTruncated, number);
    file.program.push_back(
        {number, std::string(bytes.substr(at + 4, *end - (at + 4)))});
    previous = number;
    at = *end + 1;
  }
}

}  // namespace kv::list
