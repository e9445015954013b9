// kv-list's reading, listing and saving of a program, over any bytes.
// The promises: every input is either read whole or refused, and a refused
// one names the lines read before it, whose numbers rise as those of a
// program read whole do; the lines read, written again as records or saved
// tokenized, read back the same (a 00 inside a number's bytes ends no
// line); every line lists behind its own number; every single and double
// constant lists as a number within its last digit of the stored value; and
// the listing of a text program typed in, loaded and listed again, is
// itself, but where no text can show the program (two numbers run
// together: runs_numbers_together).  The same bytes are also listed as the
// text of one line, whatever they hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "list/keywords.h"
#include "list/lister.h"
#include "list/mbf_print.h"
#include "list/number_tokens.h"
#include "list/text_program.h"
#include "list/tokenized_file.h"
#include "list/tokenized_save.h"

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
    mantissa =
        mantissa * 256 + (i == bytes.size() - 2 ? (bytes[i] | 0x80) : bytes[i]);
  const int bits = 8 * static_cast<int>(bytes.size() - 1);
  const long double magnitude = std::ldexp(mantissa, bytes.back() - 128 - bits);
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
    if ((c == kSingleToken || c == kDoubleToken) && at + payload < body.size())
      expect_listed_near(std::span<const unsigned char>(
          reinterpret_cast<const unsigned char*>(body.data()) + at + 1,
          payload));
  }
}

// Whether a line's bytes end where a reader of the saved file finds their
// end: a byte of a number's token as the last of a comment's bytes (a
// control character typed there) takes the line's closing 00 for its
// number, in the interpreter's reading as in kv-list's.
bool ends_where_read(std::string_view body) {
  std::size_t at = 0;
  while (at < body.size() && body[at] != '\0')
    at += 1 + number_payload(static_cast<unsigned char>(body[at]));
  return at == body.size();
}

bool starts_number(unsigned char c) {
  return is_number_token(c) || (c >= '0' && c <= '9') || c == '.';
}
bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// Whether a line's code holds a number followed, behind blanks or none, by
// what the interpreter's reading of a number would take into it: another
// number, a digit or point, an exponent letter or a type suffix (it reads
// blanks inside a number, and 8 0 reads back as 80, 1.5 % as 1.5%, 1 E5 as
// 1E5), or an octal number followed by blanks, which it takes into the
// number; or whether its text begins with a number, which it reads into
// the line number.  A program typed in holds few such numbers (. TO is the
// number 0 and TO, listed 0 0!TO on line 0; 9.461!DEF, a single and DEF,
// lists as 9.461 DEF, read back as 9.461#EF), one loaded from tokenized
// bytes may hold any, and no listing can show them apart.
// Whether the keyword stored at `at` is spelled with E or D first, as an
// exponent is written: LIST puts a blank between a number and it (1 END),
// which the interpreter reads back as the number's exponent (1!ND).
bool begins_with_exponent_letter(std::string_view body, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(body[at]);
  Token token = c;
  if (is_token_prefix(c) && at + 1 < body.size())
    token =
        static_cast<Token>(c << 8 | static_cast<unsigned char>(body[at + 1]));
  const std::optional<std::string_view> spelling = spelling_of(token);
  return spelling && (spelling->starts_with('E') || spelling->starts_with('D'));
}

bool runs_numbers_together(const TokenizedLine& line) {
  std::string_view body = line.body;
  if (line.number == 0 && body.starts_with(' ')) body.remove_prefix(1);
  const auto byte = [&](std::size_t at) {
    return static_cast<unsigned char>(body[at]);
  };
  const auto skip_blanks = [&](std::size_t at) {
    while (at < body.size() && is_blank(byte(at))) ++at;
    return at;
  };
  std::size_t at = skip_blanks(0);
  if (at < body.size() && starts_number(byte(at))) return true;
  bool in_name = false;  // behind a letter or digit of a name
  for (at = 0; at < body.size();) {
    const unsigned char c = byte(at);
    if (c == '"') {
      const std::size_t close = body.find('"', at + 1);
      if (close == std::string_view::npos) return false;
      at = close + 1;
      in_name = false;
      continue;
    }
    if (c == 0x8F || c == 0xD9) return false;  // a comment to the end
    if (!starts_number(c) || (in_name && !is_number_token(c))) {
      in_name = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                (in_name && c >= '0' && c <= '9');
      at += (c >= 0xFD && at + 1 < body.size()) ? 2 : 1;
      continue;
    }
    std::size_t end = at + 1 + number_payload(c);
    if (!is_number_token(c))
      while (end < body.size() &&
             ((byte(end) >= '0' && byte(end) <= '9') || byte(end) == '.'))
        ++end;
    if (c == kOctalToken && end < body.size() && is_blank(byte(end)))
      return true;
    const std::size_t next = skip_blanks(end);
    if (next < body.size() && begins_with_exponent_letter(body, next))
      return true;
    if (next < body.size() &&
        (starts_number(byte(next)) ||
         std::string_view("!#%EeDd").find(static_cast<char>(byte(next))) !=
             std::string_view::npos))
      return true;
    at = end;
    in_name = false;
  }
  return false;
}

bool numbers_run_together(const TokenizedProgram& program) {
  for (const TokenizedLine& line : program)
    if (runs_numbers_together(line)) return true;
  return false;
}

// The two texts split where numbers begin and end: what is no number, and
// the numbers read.
struct Split {
  std::string rest;
  std::vector<long double> numbers;
};

Split split_numbers(std::string_view text) {
  Split split;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    const bool in_word =
        at > 0 && ((text[at - 1] >= 'A' && text[at - 1] <= 'Z') ||
                   (text[at - 1] >= 'a' && text[at - 1] <= 'z'));
    if (!in_word && ((c >= '0' && c <= '9') || c == '.')) {
      const std::string rest(text.substr(at, 40));
      char* end = nullptr;
      std::string readable = rest;
      for (char& r : readable)
        if (r == 'D') r = 'E';
      const long double value = std::strtold(readable.c_str(), &end);
      const std::size_t length =
          static_cast<std::size_t>(end - readable.c_str());
      if (length > 0) {
        split.numbers.push_back(value);
        split.rest += '#';
        at += length;
        while (at < text.size() && (text[at] == '!' || text[at] == '#')) ++at;
        continue;
      }
    }
    split.rest += c;
    ++at;
  }
  return split;
}

// Whether the texts differ in no more than the last digits of numbers: the
// interpreter's reading of a listed single or double constant need not be
// the number listed (567.392 is read as a number that lists as 567.3921).
bool same_but_last_digits(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const Split x = split_numbers(a), y = split_numbers(b);
  if (x.rest != y.rest || x.numbers.size() != y.numbers.size()) return false;
  for (std::size_t i = 0; i < x.numbers.size(); ++i)
    if (std::fabs(x.numbers[i] - y.numbers[i]) >
        2e-6L * std::fabs(x.numbers[i]))
      return false;
  return true;
}

void expect_saved_and_read_back(const TokenizedProgram& program) {
  for (const TokenizedLine& line : program)
    if (!ends_where_read(line.body)) return;
  const TokenizedFile saved = read_tokenized_file(save_tokenized(program));
  expect(!saved.error && saved.program == program,
         "a program saved tokenized reads back the same");
}

// A text program as kv-list reads one: to the first ^Z.
void check_text_program(std::string_view bytes) {
  const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  const LoadResult loaded = load_text_program(text);
  expect_rising(loaded.program);
  if (!loaded.ok()) return;
  expect_saved_and_read_back(loaded.program);
  // The listing of a text typed in, of printable characters, loads and
  // lists as itself, but where it runs two numbers together
  // (numbers_run_together), as the interpreter's listing would.  Other
  // bytes the interpreter stores as blanks, or in DATA as they are, and
  // they list otherwise: 8\xB00 stores the character 0 behind a blank,
  // whose listing 8 0 reads back as 80; a \xD9 in DATA lists as '.
  for (const char c : text)
    if (!(c == '\t' || c == '\n' || c == '\r' || (c >= ' ' && c <= '~')))
      return;
  if (numbers_run_together(loaded.program)) return;
  const std::string listing = list_program(loaded.program);
  const LoadResult again = load_text_program(listing);
  expect(again.ok(), "a listing loads again", listing);
  const std::string relisted = list_program(again.program);
  expect(same_but_last_digits(listing, relisted),
         "a listing, loaded and listed again, is itself",
         listing + "became\n" + relisted);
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
  expect_saved_and_read_back(file.program);
  if (!bytes.empty() &&
      static_cast<unsigned char>(bytes[0]) != kTokenizedMark &&
      static_cast<unsigned char>(bytes[0]) != kProtectedMark)
    check_text_program(bytes);
  for (const TokenizedLine& line : file.program) {
    expect_listed_behind_its_number(line);
    check_constants(line.body);
  }
  // Any bytes as one line's text: a damaged body lists too.
  const TokenizedLine any = {static_cast<std::uint16_t>(size),
                             std::string(bytes)};
  expect_listed_behind_its_number(any);
  check_constants(any.body);
  return 0;
}
