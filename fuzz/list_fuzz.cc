// kv-list's reading and listing of a tokenized program, over any bytes.
// The promises: every input is either read whole or refused, and a refused
// one names the lines read before it, whose numbers rise as those of a
// program read whole do; the lines read, written again as records, read
// back the same (a 00 inside a number's bytes ends no line); every line
// lists behind its own number; and every single and double constant lists
// as a number within its last digit of the stored value.  The same bytes
// are also listed as the text of one line, whatever they hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "list/lister.h"
#include "list/mbf_print.h"
#include "list/number_tokens.h"
#include "list/tokenized_file.h"

namespace {

using namespace kv::list;
using kv::fuzz::expect;

// The records of the lines as a file holds them, and the end.
std::string records_of(const TokenizedProgram& program) {
  std::string bytes = "\xff";
  for (const TokenizedLine& line : program) {
    bytes += "\x01\x10";
    bytes += static_cast<char>(line.number & 0xFF);
    bytes += static_cast<char>(line.number >> 8);
    bytes += line.body;
    bytes += '\0';
  }
  return bytes + std::string("\0\0", 2);
}

void expect_rising(const TokenizedProgram& program) {
  for (std::size_t i = 1; i < program.size(); ++i)
    expect(program[i - 1].number < program[i].number,
           "the line numbers read rise", std::to_string(program[i].number));
}

void expect_listed_behind_its_number(const TokenizedLine& line) {
  const std::string listed = list_line(line);
  const std::string number = std::to_string(line.number);
  expect(listed.starts_with(number + " ") || listed.starts_with(number + "\t"),
         "a line lists behind its number and a blank or tab", listed);
}

// The stored value: the mantissa with its hidden bit, the exponent byte.
long double value_of(std::span<const unsigned char> bytes) {
  if (bytes.back() == 0) return 0;
  long double mantissa = 0;
  for (std::size_t i = bytes.size() - 1; i-- > 0;)
    mantissa = mantissa * 256 +
               (i == bytes.size() - 2 ? (bytes[i] | 0x80) : bytes[i]);
  const int bits = 8 * static_cast<int>(bytes.size() - 1);
  const long double magnitude =
      std::ldexp(mantissa, bytes.back() - 128 - bits);
  return (bytes[bytes.size() - 2] & 0x80) ? -magnitude : magnitude;
}

// The listed number read back: its suffix off, a D exponent read as E.
long double read_back(std::string text) {
  if (text.ends_with('!') || text.ends_with('#')) text.pop_back();
  for (char& c : text)
    if (c == 'D') c = 'E';
  char* end = nullptr;
  const long double value = std::strtold(text.c_str(), &end);
  expect(end != nullptr && *end == '\0', "a constant lists as a number", text);
  return value;
}

// Half a unit of the last of 7 (16) digits, the rounding to the number's
// precision, and the interpreter's scaling, with room to spare.
void expect_listed_near(std::span<const unsigned char> bytes) {
  const bool single = bytes.size() == 4;
  const std::string text =
      single ? list_single(bytes.first<4>()) : list_double(bytes.first<8>());
  const long double stored = value_of(bytes);
  const long double tolerance = single ? 1e-6L : 1e-15L;
  expect(std::fabs(read_back(text) - stored) <= tolerance * std::fabs(stored),
         "a constant lists within its last digit", text);
}

void check_constants(std::string_view body) {
  for (std::size_t at = 0; at < body.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(body[at]);
    const std::size_t payload = number_payload(c);
    if ((c == kSingleToken || c == kDoubleToken) &&
        at + payload < body.size())
      expect_listed_near(std::span<const unsigned char>(
          reinterpret_cast<const unsigned char*>(body.data()) + at + 1,
          payload));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes = kv::fuzz::text_of(data, size);
  const TokenizedFile file = read_tokenized_file(bytes);
  expect_rising(file.program);
  if (file.error) {
    const auto& previous = file.error->previous;
    expect(previous.has_value() == !file.program.empty() &&
               (!previous || *previous == file.program.back().number),
           "a refused file names the last line read before it");
  } else {
    expect(static_cast<unsigned char>(bytes[0]) == kTokenizedMark,
           "only a tokenized program is read whole");
  }
  const TokenizedFile again = read_tokenized_file(records_of(file.program));
  expect(!again.error && again.program == file.program,
         "the lines read, written again, read back the same");
  for (const TokenizedLine& line : file.program) {
    expect_listed_behind_its_number(line);
    check_constants(line.body);
  }
  // Any bytes as one line's text: a damaged body lists too.
  const TokenizedLine any = {static_cast<std::uint16_t>(size), std::string(bytes)};
  expect_listed_behind_its_number(any);
  check_constants(any.body);
  return 0;
}
