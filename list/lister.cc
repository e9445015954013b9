#include "list/lister.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "list/keywords.h"
#include "list/mbf_print.h"
#include "list/number_tokens.h"

namespace kv::list {
namespace {

constexpr unsigned char kColon = 0x3A;
constexpr unsigned char kQuote = 0x22;
constexpr unsigned char kRem = 0x8F;
constexpr unsigned char kApostrophe = 0xD9;
constexpr unsigned char kElse = 0xA1;
constexpr unsigned char kWhile = 0xB1;
constexpr unsigned char kPlus = 0xE9;
constexpr unsigned char kUsr = 0xD0;
constexpr unsigned char kFn = 0xD1;

bool is_ascii_alphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

bool starts_with_letter(std::string_view spelling) {
  return !spelling.empty() && spelling[0] >= 'A' && spelling[0] <= 'Z';
}

// Whether LIST puts a blank behind a keyword spelled with letters when
// `next` is the byte stored behind it (-1: the end of the line).  It is the
// stored byte that decides, not what it lists as: `=` typed as a character
// gets the blank, the token of `=` does not, nor does the colon the
// tokenizer hides in front of ELSE or of a `'`.  Measured byte by byte
// against PC-BASIC.
bool blank_before(int next) {
  if (next < 0) return false;
  switch (next) {
    case ' ': case '!': case '"': case '#': case '$': case '%': case '(':
    case ')': case ',': case ':': case ';': case '@': case '_': case '`':
    case '|': case '~': case kElse: case kApostrophe: case 0xF4:
      return false;
    default:
      return !(next >= 0xE6 && next <= 0xED);  // the operators > = < + - * / ^
  }
}

std::string unsigned_text(std::uint16_t value, int base) {
  if (value == 0) return "0";
  std::string text;
  for (; value != 0; value = static_cast<std::uint16_t>(value / base))
    text.insert(text.begin(), "0123456789ABCDEF"[value % base]);
  return text;
}

class LineLister {
 public:
  explicit LineLister(std::string_view body) : body_(body) {}

  std::string list() {
    while (at_ < body_.size()) {
      if (mode_ == Mode::kCode)
        list_code();
      else
        list_literal();
    }
    return std::move(text_);
  }

 private:
  enum class Mode { kCode, kString, kComment };

  unsigned char byte(std::size_t at) const {
    return static_cast<unsigned char>(body_[at]);
  }
  int byte_after(std::size_t at) const {
    return at < body_.size() ? byte(at) : -1;
  }
  bool holds(std::size_t at, unsigned char value) const {
    return at < body_.size() && byte(at) == value;
  }

  // A listed item that is not a keyword.
  void put(std::string_view listed) {
    text_ += listed;
    keyword_without_blank_ = false;
  }
  void put(unsigned char raw) { put(std::string_view(reinterpret_cast<const char*>(&raw), 1)); }


  // Strings and comments pass as stored, to the closing quote or the end
  // of the line.
  void list_literal() {
    const unsigned char c = byte(at_++);
    put(c);
    if (mode_ == Mode::kString && c == kQuote) mode_ = Mode::kCode;
  }

  // The blank in front of a keyword spelled with letters, or of a bare `'`:
  // behind a letter or digit, unless a keyword that never takes a blank
  // behind it (USR, FN) was listed last.
  void blank_in_front() {
    if (!text_.empty() && !keyword_without_blank_ &&
        is_ascii_alphanumeric(static_cast<unsigned char>(text_.back())))
      text_ += ' ';
  }

  void put_keyword(Token token, std::string_view spelling, std::size_t next) {
    const bool letters = starts_with_letter(spelling);
    if (letters && token != kElse) blank_in_front();
    text_ += spelling;
    keyword_without_blank_ = token == kUsr || token == kFn;
    const bool takes_blank = letters && token != kUsr && token != kFn &&
                             spelling.back() != '(' && token != kRem;
    if (takes_blank && blank_before(byte_after(next))) text_ += ' ';
    if (token == kRem) mode_ = Mode::kComment;
  }

  void list_number(unsigned char token) {
    const std::size_t payload = number_payload(token);
    if (at_ + 1 + payload > body_.size()) {
      // Cut short (only a damaged body can be): the bytes as they are.
      put(byte(at_++));
      return;
    }
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(body_.data()) + at_ + 1;
    const std::uint16_t word =
        payload >= 2 ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    std::string listed;
    switch (token) {
      case kOctalToken: listed = "&O" + unsigned_text(word, 8); break;
      case kHexToken: listed = "&H" + unsigned_text(word, 16); break;
      case kLinePointerToken:
      case kLineNumberToken: listed = unsigned_text(word, 10); break;
      case kByteToken: listed = std::to_string(p[0]); break;  // payload 1
      case kIntegerToken: listed = std::to_string(static_cast<std::int16_t>(word)); break;
      case kSingleToken: listed = list_single(std::span<const unsigned char, 4>(p, 4)); break;
      case kDoubleToken: listed = list_double(std::span<const unsigned char, 8>(p, 8)); break;
      default: listed = std::to_string(token - kZeroToken); break;
    }
    put(listed);
    at_ += 1 + payload;
  }

  void list_code() {
    const unsigned char c = byte(at_);
    if (is_number_token(c)) return list_number(c);
    if (c == kColon && holds(at_ + 1, kRem) && holds(at_ + 2, kApostrophe)) {
      // `'` is stored :REM' and listed as the `'` alone.
      put("'");
      at_ += 3;
      mode_ = Mode::kComment;
      return;
    }
    if (c == kColon && holds(at_ + 1, kElse)) {
      // The colon the tokenizer puts in front of ELSE is not listed.
      ++at_;
      return;
    }
    if (c == kQuote) {
      put(c);
      ++at_;
      mode_ = Mode::kString;
      return;
    }
    if (c == '\n') {
      put("\n\r");
      ++at_;
      return;
    }
    if (c >= 0x80) return list_token(c);
    put(c);
    ++at_;
  }

  void list_token(unsigned char c) {
    if (is_token_prefix(c) && at_ + 1 < body_.size()) {
      const Token pair = static_cast<Token>(c << 8 | byte(at_ + 1));
      if (const auto spelling = spelling_of(pair)) {
        at_ += 2;
        put_keyword(pair, *spelling, at_);
        return;
      }
    }
    const std::optional<std::string_view> spelling =
        is_token_prefix(c) ? std::nullopt : spelling_of(c);
    ++at_;
    if (!spelling) {
      // No keyword: the byte as stored (a prefix whose pair is none, then
      // its second byte on its own).
      put(c);
      return;
    }
    if (c == kApostrophe) {
      blank_in_front();
      put("'");
      mode_ = Mode::kComment;
      return;
    }
    put_keyword(c, *spelling, at_);
    // WHILE is stored with a + behind it, which is not listed.
    if (c == kWhile && holds(at_, kPlus)) ++at_;
  }

  std::string_view body_;
  std::size_t at_ = 0;
  Mode mode_ = Mode::kCode;
  std::string text_;
  bool keyword_without_blank_ = false;
};

}  // namespace

std::string list_line(const TokenizedLine& line) {
  std::string_view body = line.body;
  // Line 0's first blank is not listed.
  if (line.number == 0 && body.starts_with(' ')) body.remove_prefix(1);
  std::string text = std::to_string(line.number);
  if (!body.starts_with('\t')) text += ' ';
  return text + LineLister(body).list();
}

std::string list_program(const TokenizedProgram& program) {
  std::string text;
  for (const TokenizedLine& line : program) {
    text += list_line(line);
    text += "\r\n";
  }
  return text;
}

}  // namespace kv::list
