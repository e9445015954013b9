#include "list/tokenizer.h"

#include <cstddef>
#include <cstdint>

#include "list/keywords.h"
#include "list/number_parse.h"

namespace kv::list {
namespace {

// The numeric tokens: their first byte.
constexpr char kOctalToken = 0x0B;
constexpr char kHexToken = 0x0C;
constexpr char kLineNumberToken = 0x0E;
constexpr char kByteToken = 0x0F;
constexpr char kFirstDigitToken = 0x11;  // 0x11 + n for the digits 0 to 9
constexpr char kIntegerToken = 0x1C;
constexpr char kSingleToken = 0x1D;
constexpr char kDoubleToken = 0x1F;

// The highest line number; a line number written after GOTO and its kind
// ends before the digit that would pass it.
constexpr std::uint32_t kHighestLineNumber = 65529;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The characters of a word: a name or a keyword runs on through letters,
// digits and points.
bool is_word_char(char c) { return is_letter(c) || is_digit(c) || c == '.'; }
// Blanks and tabs: the interpreter reads numbers across them.
bool is_white(char c) { return c == ' ' || c == '\t'; }
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool equals_upper(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (upper(text[i]) != word[i]) return false;
  return true;
}

// The keywords after which a number is a line number: the jumps, the
// commands that take lines, and ERL, which is compared with lines.
bool takes_line_numbers(Token token) {
  switch (token) {
    case 0x89:  // GOTO
    case 0x8A:  // RUN
    case 0x8C:  // RESTORE
    case 0x8D:  // GOSUB
    case 0x8E:  // RETURN
    case 0x93:  // LIST
    case 0x9E:  // LLIST
    case 0xA1:  // ELSE
    case 0xA6:  // EDIT
    case 0xA8:  // RESUME
    case 0xA9:  // DELETE
    case 0xAA:  // AUTO
    case 0xAB:  // RENUM
    case 0xCD:  // THEN
    case 0xD4:  // ERL
      return true;
    default:
      return false;
  }
}

constexpr Token kRem = 0x8F;
constexpr Token kData = 0x84;
constexpr Token kElse = 0xA1;
constexpr Token kWhile = 0xB1;
constexpr Token kGoto = 0x89;
constexpr Token kGosub = 0x8D;
constexpr Token kPrint = 0x91;
constexpr Token kFn = 0xD1;
constexpr Token kUsr = 0xD0;
constexpr char kColon = ':';

// The single characters that stand for operator tokens.
std::optional<char> operator_token(char c) {
  switch (c) {
    case '>':
      return static_cast<char>(0xE6);
    case '=':
      return static_cast<char>(0xE7);
    case '<':
      return static_cast<char>(0xE8);
    case '+':
      return static_cast<char>(0xE9);
    case '-':
      return static_cast<char>(0xEA);
    case '*':
      return static_cast<char>(0xEB);
    case '/':
      return static_cast<char>(0xEC);
    case '^':
      return static_cast<char>(0xED);
    case '\\':
      return static_cast<char>(0xF4);
    default:
      return std::nullopt;
  }
}

// Punctuation behind which a number may stand: the interpreter turns the
// digits after it into a number (after any other character, such as `:`,
// `!` or `$`, they stay digits, as they do after a name).
bool is_number_punctuation(char c) {
  switch (c) {
    case '#':
    case '(':
    case ')':
    case ',':
    case ';':
    case '[':
      return true;
    default:
      return false;
  }
}

void append_token(std::string& out, Token token) {
  if (token > 0xFF) out += static_cast<char>(token >> 8);
  out += static_cast<char>(token & 0xFF);
}

void append_word(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// The tokenizer of one line.  Two facts about what came before decide what
// a digit starts: whether a number may stand here (after a keyword, an
// operator or a decimal number, but not after a name or most other
// characters; blanks, strings and &H and &O numbers do not count), and whether
// numbers here are line numbers (after GOTO and its kind, until a name, another
// keyword or such a character).
class LineTokenizer {
 public:
  explicit LineTokenizer(std::string_view text) : text_(text) {}

  std::optional<std::string> run() {
    while (pos_ < text_.size() && !overflow_) step();
    if (overflow_) return std::nullopt;
    return std::move(out_);
  }

 private:
  char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  void step() {
    const char c = text_[pos_];
    if (is_white(c)) {
      out_ += c;
      ++pos_;
    } else if (c == '"') {
      // A string leaves both as they were: digits after a name's string
      // stay digits.
      copy_string();
    } else if (is_digit(c) || c == '.') {
      digit_or_point();
    } else if (c == '&') {
      // Like a string, a &H or &O number leaves both as they were.
      hex_or_octal();
    } else if (is_letter(c)) {
      word();
    } else if (c == '?') {
      append_token(out_, kPrint);
      ++pos_;
      number_may_follow_ = true;
    } else if (c == '\'') {
      // A comment: stored as a new statement REM followed by the
      // apostrophe's own token, and the rest as written.
      out_ += kColon;
      append_token(out_, kRem);
      out_ += static_cast<char>(0xD9);
      copy_rest(pos_ + 1);
    } else if (const auto op = operator_token(c)) {
      out_ += *op;
      ++pos_;
      number_may_follow_ = true;
    } else if (is_number_punctuation(c)) {
      out_ += c;
      ++pos_;
      number_may_follow_ = true;
    } else {
      // `:`, other punctuation, control characters and bytes above 127.
      // The interpreter keeps printable ones and stores the others as
      // blanks.
      const auto byte = static_cast<unsigned char>(c);
      out_ += (byte >= 0x20 && byte <= 0x7F) ? c : ' ';
      ++pos_;
      number_may_follow_ = false;
      line_numbers_ = false;
    }
  }

  void copy_rest(std::size_t from) {
    out_.append(text_.substr(from));
    pos_ = text_.size();
  }

  // A string literal, to its closing quote or to the end of the line.
  void copy_string() {
    std::size_t end = text_.find('"', pos_ + 1);
    end = end == std::string_view::npos ? text_.size() : end + 1;
    out_.append(text_.substr(pos_, end - pos_));
    pos_ = end;
  }

  void digit_or_point() {
    const char c = text_[pos_];
    if (line_numbers_) {
      // A point among line numbers stands for "the current line" and
      // stays a point.
      if (c == '.') {
        out_ += c;
        ++pos_;
      } else {
        line_number();
      }
    } else if (number_may_follow_) {
      number();
    } else {
      // Digits run on from a name or a character that no number follows.
      out_ += c;
      ++pos_;
    }
  }

  // Digits, with blanks among them, up to the last digit that keeps the
  // number within the line numbers.
  void line_number() {
    std::uint32_t value = 0;
    std::size_t end = pos_;
    for (;;) {
      std::size_t next = end;
      while (next > pos_ && is_white(at(next))) ++next;
      if (!is_digit(at(next))) break;
      const std::uint32_t grown =
          value * 10 + static_cast<std::uint32_t>(at(next) - '0');
      if (grown > kHighestLineNumber) {
        // The blanks before the digit that would pass it are taken.
        end = next;
        break;
      }
      value = grown;
      end = next + 1;
    }
    out_ += kLineNumberToken;
    append_word(out_, static_cast<std::uint16_t>(value));
    pos_ = end;
  }

  void hex_or_octal() {
    const char kind = upper(at(pos_ + 1));
    std::uint32_t value = 0;
    if (kind == 'H') {
      std::size_t i = pos_ + 2;
      for (;; ++i) {
        const char d = upper(at(i));
        int digit;
        if (is_digit(d))
          digit = d - '0';
        else if (d >= 'A' && d <= 'F')
          digit = d - 'A' + 10;
        else
          break;
        value = value * 16 + static_cast<std::uint32_t>(digit);
        if (value > 0xFFFF) overflow_ = true;
      }
      pos_ = i;
      out_ += kHexToken;
    } else {
      // &O, or & alone: octal, read across blanks.
      std::size_t i = pos_ + (kind == 'O' ? 2 : 1);
      for (;; ++i) {
        const char d = at(i);
        if (is_white(d)) continue;
        if (d < '0' || d > '7') break;
        value = value * 8 + static_cast<std::uint32_t>(d - '0');
        if (value > 0xFFFF) overflow_ = true;
      }
      pos_ = i;
      out_ += kOctalToken;
    }
    append_word(out_, static_cast<std::uint16_t>(value & 0xFFFF));
  }

  void number();
  void word();
  void name(std::size_t end);
  bool go_to_or_sub(std::size_t word_end);
  void keyword(Token token, std::size_t end);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string out_;
  bool number_may_follow_ = true;
  bool line_numbers_ = false;
  bool overflow_ = false;
};

// A decimal number: its digits with blanks among them, a point, an
// exponent, a type suffix, and the token they make.
void LineTokenizer::number() {
  std::string digits;  // every digit, without the point
  std::int64_t fraction_digits = 0;
  std::size_t significant = 0;     // digits without leading zeros
  std::size_t fraction_zeros = 0;  // zeros at the end of the fraction
  bool point = false, blanks = false;
  std::size_t i = pos_;
  std::size_t end = pos_;  // behind the last character of the number
  for (;;) {
    std::size_t next = i;
    while (next > pos_ && is_white(at(next))) ++next;
    const char c = at(next);
    if (is_digit(c)) {
      if (c != '0' || significant > 0) ++significant;
      if (point) {
        ++fraction_digits;
        fraction_zeros = c == '0' ? fraction_zeros + 1 : 0;
      }
      digits += c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    if (next != i) blanks = true;
    i = next + 1;
    end = i;
  }
  // Behind the mantissa: blanks, then an exponent or a suffix.
  std::size_t after = end;
  while (is_white(at(after))) ++after;
  char exponent_letter = '\0';
  std::int64_t exponent = 0;
  const char e = upper(at(after));
  // E followed by L or Q is not an exponent but ELSE or EQV.
  if (e == 'D' || (e == 'E' && upper(at(after + 1)) != 'L' &&
                   upper(at(after + 1)) != 'Q')) {
    exponent_letter = e;
    i = after + 1;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';
    end = i;
    for (;;) {
      std::size_t next = i;
      while (is_white(at(next))) ++next;
      if (!is_digit(at(next))) break;
      if (exponent < 1000000) exponent = exponent * 10 + (at(next) - '0');
      i = next + 1;
      end = i;
    }
    if (negative) exponent = -exponent;
    after = end;
    while (is_white(at(after))) ++after;
  }
  // The suffix: ! and # after blanks too, but not behind an exponent; a %
  // right behind the number is taken, and after blanks it is left, but the
  // first blank goes with the number.
  char suffix = '\0';
  if (!exponent_letter && (at(after) == '!' || at(after) == '#')) {
    suffix = at(after);
    end = after + 1;
  } else if (at(end) == '%') {
    suffix = '%';
    ++end;
  } else if (after > end && at(after) == '%') {
    ++end;
  }
  pos_ = end;
  number_may_follow_ = true;

  // Zeros at the end of the fraction do not count, nor do leading ones.
  const std::size_t precision_digits =
      significant -
      (fraction_zeros < significant ? fraction_zeros : significant);
  const bool integer_literal = !point && !exponent_letter && !blanks;
  if (integer_literal && suffix != '!' && suffix != '#') {
    // Small enough for an integer?  Leading zeros do not count.
    std::uint32_t value = 0;
    bool fits = true;
    for (const char d : digits) {
      value = value * 10 + static_cast<std::uint32_t>(d - '0');
      if (value > 32767) {
        fits = false;
        break;
      }
    }
    if (fits) {
      if (value <= 9) {
        out_ += static_cast<char>(kFirstDigitToken + value);
      } else if (value <= 255) {
        out_ += kByteToken;
        out_ += static_cast<char>(value);
      } else {
        out_ += kIntegerToken;
        append_word(out_, static_cast<std::uint16_t>(value));
      }
      return;
    }
  }
  const bool is_double = suffix == '#' || exponent_letter == 'D' ||
                         (suffix != '!' && precision_digits > 7);
  const std::int64_t scale = exponent - fraction_digits;
  if (is_double) {
    out_ += kDoubleToken;
    for (const std::uint8_t b : double_from_decimal(digits, scale))
      out_ += static_cast<char>(b);
  } else {
    out_ += kSingleToken;
    for (const std::uint8_t b : single_from_decimal(digits, scale))
      out_ += static_cast<char>(b);
  }
}

// A word that begins with a letter: a keyword, a name, or FN or USR run
// together with the name of the function.
void LineTokenizer::word() {
  std::size_t end = pos_;
  while (is_word_char(at(end))) ++end;
  std::string spelling;
  for (std::size_t i = pos_; i < end; ++i) spelling += upper(text_[i]);
  // A keyword that ends in $ takes it along, and so does the word: with
  // more letters or digits behind the $ it is all one name (INKEY$PRINT).
  if (at(end) == '$') {
    if (const auto token = token_of(spelling + '$')) {
      if (!is_word_char(at(end + 1))) return keyword(*token, end + 1);
      std::size_t name_end = end + 1;
      while (is_word_char(at(name_end))) ++name_end;
      return name(name_end);
    }
  }
  // TAB( and SPC( need their parenthesis at once.
  if (at(end) == '(') {
    if (const auto token = token_of(spelling + '('))
      return keyword(*token, end + 1);
  }
  if (const auto token = token_of(spelling)) return keyword(*token, end);
  if (spelling.starts_with("FN")) return keyword(kFn, pos_ + 2);
  if (spelling.starts_with("USR")) return keyword(kUsr, pos_ + 3);
  if (spelling == "GO" && go_to_or_sub(end)) return;
  name(end);
}

// A name, in capitals.
void LineTokenizer::name(std::size_t end) {
  for (std::size_t i = pos_; i < end; ++i) out_ += upper(text_[i]);
  pos_ = end;
  number_may_follow_ = false;
  line_numbers_ = false;
}

// GO and TO with blanks between are GOTO: after one blank when TO is
// followed by a character that no word goes on with, after more blanks
// whatever follows.  GO and SUB after one blank are GOSUB, whatever
// follows.  (A tab does not count.)
bool LineTokenizer::go_to_or_sub(std::size_t word_end) {
  std::size_t i = word_end;
  while (at(i) == ' ') ++i;
  const std::size_t blanks = i - word_end;
  if (blanks == 0) return false;
  if (equals_upper(text_.substr(i, 2), "TO") &&
      (blanks > 1 || (i + 2 < text_.size() && !is_word_char(text_[i + 2])))) {
    keyword(kGoto, i + 2);
    return true;
  }
  if (blanks == 1 && equals_upper(text_.substr(i, 3), "SUB")) {
    keyword(kGosub, i + 3);
    return true;
  }
  return false;
}

void LineTokenizer::keyword(Token token, std::size_t end) {
  pos_ = end;
  number_may_follow_ = true;
  line_numbers_ = takes_line_numbers(token);
  if (token == kElse)
    out_ += kColon;  // ELSE is stored as a statement of its own
  append_token(out_, token);
  if (token == kWhile) out_ += static_cast<char>(0xE9);
  if (token == kRem) {
    copy_rest(pos_);
  } else if (token == kData) {
    // DATA items stay as written, to the colon that ends the statement
    // (one in quotes does not).
    bool quoted = false;
    std::size_t i = pos_;
    for (; i < text_.size(); ++i) {
      if (text_[i] == '"')
        quoted = !quoted;
      else if (text_[i] == kColon && !quoted)
        break;
    }
    out_.append(text_.substr(pos_, i - pos_));
    pos_ = i;
  }
}

}  // namespace

std::optional<std::string> tokenize_line(std::string_view text) {
  return LineTokenizer(text).run();
}

}  // namespace kv::list
