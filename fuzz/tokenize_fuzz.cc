// Loading a text program and saving it tokenized, over any bytes.  The
// promises: every input is either loaded or refused, and a refused one names
// a record of the input; the lines loaded rise and stay within the line
// numbers; the save holds each line as a record, its pointer the address
// behind it, and ends as the interpreter's save ends; and the listing of the
// loaded program loads again and lists the same.
//
// That last holds where LIST shows the line so that it reads back as
// stored, as the interpreter's own LIST does not always: a number is listed
// with nothing between it and what follows, so that a name or digits behind
// it read back as its exponent or its digits (1%E5 lists as 1E5, &HF
// before 495 as &HF495), and numbers are read across blanks, into what
// follows them (1.5 .5 lists as 1.5 .5, which reads back as 1.55; 7.6 ERL
// reads back as 7.6E and RL); a line that
// begins with a number reads back with its digits in the line number
// (10.5E3 lists as 10 500!); and outside strings a control character or a
// byte above 127 is stored as a blank, behind which digits read back as a
// number.  Nor does a single or double constant read back as stored when
// its listed digits stand for a value a unit away (602732.1 is read as
// 602732.125, which lists as 602732.2), nor a line number (or the point
// that stands for one) after a ?, which GOTO's line numbers run on through
// as through a comma, while the PRINT it lists as ends them; nor an ELSE
// right after a keyword (?ELSE, GO SUBELSE): LIST puts no blank before
// ELSE, and PRINTELSE reads back as a name; nor a keyword right after a
// point (X.?, which lists as X.PRINT, one name).  Programs that hold such a
// line are held to the other promises.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "list/keywords.h"
#include "list/lister.h"
#include "list/text_program.h"
#include "list/tokenized_save.h"
#include "list/tokenizer.h"

namespace {

using namespace kv::list;
using kv::fuzz::expect;

LoadResult load(std::string_view text) {
  TextProgramLoader loader;
  for (const std::string& record : kv::fuzz::records_of(text))
    if (!loader.add(record)) break;
  return loader.finish();
}

void expect_lines_rise(const TokenizedProgram& program) {
  for (std::size_t i = 0; i < program.size(); ++i) {
    expect(program[i].number <= 65529, "a line number stays within 65529",
           std::to_string(program[i].number));
    expect(i == 0 || program[i - 1].number < program[i].number,
           "the lines loaded rise", std::to_string(program[i].number));
  }
}

void expect_saved(const TokenizedProgram& program) {
  const std::string image = save_tokenized(program);
  expect(image.front() == '\xff' && image.ends_with(std::string("\0\0\x1a", 3)),
         "the save begins with FF and ends with 00 00 1A");
  std::size_t at = 1;
  std::uint32_t address = 0x126E;
  for (const TokenizedLine& line : program) {
    address += static_cast<std::uint32_t>(5 + line.body.size());
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(
          static_cast<unsigned char>(image[at + i]));
    };
    expect(byte(0) == (address & 0xFF) && byte(1) == ((address >> 8) & 0xFF),
           "a record's pointer is the address behind it");
    expect(byte(2) == (line.number & 0xFFu) && byte(3) == (line.number >> 8u),
           "a record holds its line's number");
    expect(image.compare(at + 4, line.body.size(), line.body) == 0 &&
               image[at + 4 + line.body.size()] == '\0',
           "a record holds its line's body and a 00");
    at += 5 + line.body.size();
  }
  expect(at + 3 == image.size(), "nothing follows the end of the program");
}

// A byte that the interpreter stores as a blank, outside a string.
bool holds_byte_stored_as_blank(const std::vector<std::string>& records) {
  for (const std::string& record : records) {
    bool quoted = false;
    for (const char c : record) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"')
        quoted = !quoted;
      else if (c == '\r')
        quoted = false;  // a line of its own begins
      else if (!quoted && (byte >= 0x80 || (byte < 0x20 && c != '\t' &&
                                            c != '\r' && c != '\n')))
        return true;
    }
  }
  return false;
}

// The bytes of a number's token and its payload, from `at`; 0 for none.
std::size_t number_size(std::string_view body, std::size_t at) {
  const auto byte = static_cast<unsigned char>(body[at]);
  switch (byte) {
    case 0x0B:
    case 0x0C:
    case 0x0E:
    case 0x1C:
      return 3;
    case 0x0F:
      return 2;
    case 0x1D:
      return 5;
    case 0x1F:
      return 9;
    default:
      return byte >= 0x11 && byte <= 0x1B ? 1 : 0;
  }
}

bool is_letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9');
}

// Whether what follows a number's token at `next` would run into it when
// read back from the listing.
bool runs_into_number(std::string_view body, std::size_t next) {
  if (next >= body.size()) return false;
  const char c = body[next];
  if (number_size(body, next) || is_letter_or_digit(c) || c == '.' ||
      c == '!' || c == '#' || c == '%')
    return true;
  // Across blanks (and the one LIST puts before a keyword) a number reads
  // on into digits, a point, a suffix or another number, and into an E or D
  // that is no ELSE or EQV.
  std::size_t i = next;
  while (i < body.size() && (body[i] == ' ' || body[i] == '\t')) ++i;
  if (i == body.size()) return false;
  if (i > next &&
      (number_size(body, i) || (body[i] >= '0' && body[i] <= '9') ||
       body[i] == '.' || body[i] == '%' || body[i] == '!' || body[i] == '#'))
    return true;
  std::string_view word = body.substr(i, 2);
  const auto byte = static_cast<unsigned char>(body[i]);
  Token token = byte;
  if (is_token_prefix(byte) && i + 1 < body.size())
    token =
        static_cast<Token>(byte << 8 | static_cast<unsigned char>(body[i + 1]));
  if (const auto spelling = spelling_of(token)) word = *spelling;
  if (word.empty()) return false;
  const char first = static_cast<char>(word[0] & ~0x20);
  const char second =
      word.size() > 1 ? static_cast<char>(word[1] & ~0x20) : '\0';
  return first == 'D' || (first == 'E' && second != 'L' && second != 'Q');
}

// Whether a single or double constant, listed alone, reads back as stored.
bool constant_reads_back(std::string_view stored) {
  const std::string listed = list_line({1, std::string(stored)});
  const std::optional<std::string> again = tokenize_line(listed.substr(2));
  return again && *again == stored;
}

// Whether every line lists so that it reads back as stored (see above).
bool lists_as_stored(const TokenizedProgram& program) {
  for (const TokenizedLine& line : program) {
    const std::string_view body = line.body;
    const std::size_t first = body.find_first_not_of(" \t");
    if (first != std::string_view::npos && number_size(body, first) &&
        body[first] != 0x0B && body[first] != 0x0C)
      return false;
    bool quoted = false, data = false, print = false, keyword = false;
    for (std::size_t i = 0; i < body.size();) {
      const char c = body[i];
      if (!quoted && c == ':' && i + 1 < body.size() && body[i + 1] == '\xa1' &&
          (keyword || (i > 0 && body[i - 1] == '.')))
        return false;
      keyword = false;
      if (!quoted && (static_cast<unsigned char>(c) >= 0x81 ||
                      is_token_prefix(static_cast<unsigned char>(c)))) {
        const std::size_t size =
            is_token_prefix(static_cast<unsigned char>(c)) ? 2 : 1;
        Token token = static_cast<unsigned char>(c);
        if (size == 2 && i + 1 < body.size())
          token = static_cast<Token>(token << 8 |
                                     static_cast<unsigned char>(body[i + 1]));
        const auto spelling = spelling_of(token);
        keyword = spelling && spelling->back() >= 'A' &&
                  spelling->back() <= 'Z' && token != 0xD0 &&
                  token != 0xD1;  // but USR and FN
        if (spelling && spelling->front() >= 'A' && spelling->front() <= 'Z' &&
            i > 0 && body[i - 1] == '.')
          return false;
        if (size == 2) {
          i += 2;  // a keyword of two bytes
          continue;
        }
      }
      if (!quoted && c == '\x91') print = true;
      if (!quoted && (c == '\x0e' || c == '.') && print) return false;
      if (c == '"') quoted = !quoted;
      if (!quoted && c == '\x8f') break;  // REM, and ' behind it
      if (!quoted && !data) {
        if (c == '\x84') data = true;
        if (const std::size_t size = number_size(body, i)) {
          if (runs_into_number(body, i + size)) return false;
          if (size >= 5 && !constant_reads_back(body.substr(i, size)))
            return false;
          i += size;
          continue;
        }
      } else if (data && !quoted && c == ':') {
        data = false;
      }
      ++i;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> records;
  if (!kv::fuzz::text_program(kv::fuzz::text_of(data, size), records)) return 0;
  const LoadResult loaded = load(kv::fuzz::text_of(data, size));
  if (!loaded.ok()) {
    expect(loaded.record_number >= 1 && loaded.record_number <= records.size(),
           "a refusal names a record of the input", loaded.record);
    return 0;
  }
  expect_lines_rise(loaded.program);
  expect_saved(loaded.program);
  if (holds_byte_stored_as_blank(records) || !lists_as_stored(loaded.program))
    return 0;

  const std::string listing = list_program(loaded.program);
  const LoadResult again = load(listing);
  expect(again.ok(), "the listing of a loaded program loads", listing);
  expect(list_program(again.program) == listing,
         "the listing of a loaded program, loaded again, lists the same",
         listing);
  return 0;
}
