#include "short/name_scan.h"

#include <array>
#include <cstdint>

#include "common/basic_text.h"
#include "common/text.h"
#include "short/reserved_words.h"

namespace kv::short_names {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

bool begins_with(std::string_view text, std::string_view prefix) {
  return same_text(text.substr(0, prefix.size()), prefix);
}

bool is_reserved_with_suffix(std::string_view name) {
  return name.size() > 1 && is_type_suffix(name.back()) &&
         is_reserved_word(name.substr(0, name.size() - 1));
}

char at(std::string_view text, std::size_t i) {
  return i < text.size() ? text[i] : '\0';
}

std::size_t skip_while(std::string_view text, std::size_t i,
                       bool (*keep)(char)) {
  while (i < text.size() && keep(text[i])) ++i;
  return i;
}

// What the run of a name asks of each of its characters, in one look-up:
// every character of a program's code but its numbers passes here.
enum CharClass : std::uint8_t {
  kNameChar = 1,   // belongs to a name
  kSuffix = 2,     // a type suffix: ends the name
  kLowerCase = 4,  // a to z: the name is not written as it is spelt
};
constexpr auto kCharClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    classes[byte] = (is_name_char(c) ? kNameChar : 0) |
                    (is_type_suffix(c) ? kSuffix : 0) |
                    (c >= 'a' && c <= 'z' ? kLowerCase : 0);
  }
  return classes;
}();

// A letter begins a run of name characters; a type suffix ends it.
// `lower_case` tells whether the run holds a lower-case letter.
std::size_t end_of_run(std::string_view text, std::size_t i,
                       bool& lower_case) {
  unsigned seen = 0;
  while (i < text.size()) {
    const unsigned classes = kCharClasses[static_cast<unsigned char>(text[i])];
    if ((classes & kNameChar) == 0) break;
    seen |= classes;
    ++i;
    if (classes & kSuffix) break;
  }
  lower_case = (seen & kLowerCase) != 0;
  return i;
}

std::size_t end_of_run(std::string_view text, std::size_t i) {
  bool lower_case;
  return end_of_run(text, i, lower_case);
}

// The name a run stands for: upper case, cut to the significant length,
// keeping the type suffix even of an over-long run so that the variable
// keeps its type.  Written into `name`, whose room serves every run; a run
// in capitals of the significant length or less, as most are, is its own
// name and is not copied.
std::string_view spelt_name_of(std::string_view run, std::string& name) {
  name.assign(run.substr(0, kMaxNameLength));
  for (char& c : name) c = upper(c);
  if (run.size() > kMaxNameLength && is_type_suffix(run.back()))
    name += run.back();
  return name;
}

// Inline, the common case costs a test, where the call took three in a
// hundred of a run.
inline std::string_view name_of(std::string_view run, bool lower_case,
                                std::string& name) {
  if (run.size() <= kMaxNameLength && !lower_case) return run;
  return spelt_name_of(run, name);
}

constexpr std::size_t kNone = std::string_view::npos;

// A string value holds at most 255 characters, so a variable reference of
// DRAW or PLAY is never longer; the limit also keeps a record full of X
// from being read again from each of them.
constexpr std::size_t kMaxStringLength = 255;

// The variable that DRAW and PLAY read at the start of `text` (after their
// = or X): blanks (not tabs, for them), a name, and for an array element
// its subscripts in brackets, each a number or again a variable.  Returns
// the length read and adds every name to `names`; kNone where the text is
// no such variable.
std::size_t macro_variable_length(std::string_view text,
                                  std::vector<std::string>& names) {
  std::size_t open = 0;  // subscript lists not yet closed
  std::size_t i = 0;
  while (true) {
    i = skip_blanks(text, i);
    if (open > 0 && is_digit(at(text, i))) {
      i = skip_while(text, i, [](char c) { return is_digit(c) || c == ' '; });
    } else {
      if (!is_letter(at(text, i))) return kNone;
      bool lower_case;
      const std::size_t end = end_of_run(text, i, lower_case);
      std::string name;
      names.push_back(
          std::string(name_of(text.substr(i, end - i), lower_case, name)));
      i = skip_blanks(text, end);
      if (at(text, i) == '(' || at(text, i) == '[') {
        ++open;
        ++i;
        continue;
      }
    }
    for (; open > 0; --open, ++i) {
      i = skip_blanks(text, i);
      if (at(text, i) == ',') break;
      if (at(text, i) != ')' && at(text, i) != ']') return kNone;
    }
    if (open == 0) return i;
    ++i;  // the comma before the next subscript
  }
}

// What a character of the code opens, looked up once for each: most of
// them open nothing, and a run of those is passed over at once.
enum class CodeClass : std::uint8_t {
  kOther,
  kQuote,
  kColon,
  kApostrophe,
  kAmpersand,
  kDigit,
  kLetter,
};
constexpr auto kCodeClasses = [] {
  std::array<CodeClass, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    classes[byte] = c == '"'    ? CodeClass::kQuote
                    : c == ':'  ? CodeClass::kColon
                    : c == '\'' ? CodeClass::kApostrophe
                    : c == '&'  ? CodeClass::kAmpersand
                    : is_digit(c)  ? CodeClass::kDigit
                    : is_letter(c) ? CodeClass::kLetter
                                   : CodeClass::kOther;
  }
  return classes;
}();

// Walks one record; each method takes the position of the character that
// opens what it passes over and returns the position to go on from.  With
// `kCode`, it tells the sink the rest of the code as well; kv-short's walk
// is made without it, so that its scan takes no step more: a flag looked
// at as it went cost kv-short a tenth more processor time over a million
// lines (0.242 against 0.220 s, medians of 21 alternating runs), the walk
// made apart the same as before (0.210 against 0.209 s).
template <bool kCode>
class Walk {
 public:
  Walk(std::string_view record, ScanSink& sink) : text_(record), sink_(sink) {}

  void run() {
    std::size_t i = 0;
    while (i < text_.size()) {
      switch (kCodeClasses[static_cast<unsigned char>(text_[i])]) {
        case CodeClass::kOther:
          i = after_others(i);
          break;
        case CodeClass::kQuote: {
          const std::size_t end = after_string(i + 1);
          if (code_) sink_.string_literal(i, end);
          i = end;
          break;
        }
        case CodeClass::kColon:
          in_common_ = false;
          in_chain_ = false;
          ++i;
          break;
        case CodeClass::kApostrophe:
          if (code_) sink_.comment(i);
          return;  // the rest of the record is a comment
        case CodeClass::kAmpersand:
          i = after_radix_constant(i + 1);
          break;
        case CodeClass::kDigit:
          i = after_number(i);
          break;
        case CodeClass::kLetter:
          i = after_word(i);
          if (i == kStop) return;
          break;
      }
    }
  }

 private:
  static constexpr std::size_t kStop = std::string_view::npos;

  char at(std::size_t i) const { return short_names::at(text_, i); }

  std::size_t skip_while(std::size_t i, bool (*keep)(char)) const {
    return short_names::skip_while(text_, i, keep);
  }

  std::size_t end_of_run(std::size_t i) const {
    return short_names::end_of_run(text_, i);
  }

  // =NAME; and XNAME; in a string: DRAW and PLAY take the value of the
  // variable NAME there, or run it as part of their string, wherever the
  // string was made.  `i` is the position after the = or the X.
  void note_macro_variable(std::size_t i) {
    std::vector<std::string> names;
    const std::string_view text = text_.substr(i, kMaxStringLength);
    const std::size_t length = macro_variable_length(text, names);
    if (length == kNone ||
        short_names::at(text, skip_blanks(text, length)) != ';')
      return;
    for (const std::string& name : names) {
      sink_.shared(name);
      if (code_) sink_.string_variable(name);
    }
  }

  // Within a string literal or a DATA item, the characters after which
  // DRAW and PLAY read a variable.
  static bool may_open_macro_variable(char c) {
    return c == '=' || c == 'X' || c == 'x';
  }
  void note_string_character(std::size_t i) {
    if (may_open_macro_variable(text_[i])) note_macro_variable(i + 1);
  }

  // The characters of the code that begin nothing the scan looks at:
  // blanks, operators, brackets.
  std::size_t after_others(std::size_t i) const {
    while (i < text_.size() && kCodeClasses[static_cast<unsigned char>(
                                   text_[i])] == CodeClass::kOther)
      ++i;
    return i;
  }

  // A string literal from `i`, behind its opening quote, to behind its
  // closing quote or the end of the record.
  std::size_t after_string(std::size_t i) {
    for (; i < text_.size() && text_[i] != '"'; ++i) note_string_character(i);
    return i < text_.size() ? i + 1 : i;
  }

  // Digits with a decimal point, an exponent (E or D with a digit, or with
  // a sign and a digit) and a type suffix are one constant: the exponent
  // letter of 1E10 is no variable.
  std::size_t after_number(std::size_t i) const {
    i = skip_while(i, is_digit);
    if (at(i) == '.') i = skip_while(i + 1, is_digit);
    const char e = at(i);
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
      std::size_t digits = i + 1;
      if (at(digits) == '+' || at(digits) == '-') ++digits;
      if (is_digit(at(digits))) i = skip_while(digits, is_digit);
    }
    if (at(i) == '!' || at(i) == '#' || at(i) == '%') ++i;
    return i;
  }

  // &H with hexadecimal digits, &O or a bare & with octal digits.
  std::size_t after_radix_constant(std::size_t i) const {
    const char radix = at(i);
    if (radix == 'H' || radix == 'h') return skip_while(i + 1, is_hex_digit);
    if (radix == 'O' || radix == 'o') return skip_while(i + 1, is_octal_digit);
    return skip_while(i, is_octal_digit);
  }

  // DATA items are no names, up to the colon that ends the statement; but
  // quoted or not they are strings, which READ can hand to DRAW or PLAY.
  std::size_t after_data(std::size_t i) {
    const std::size_t end = data_items_end(text_, i);
    if (code_) sink_.data_items(i, end);
    for (std::size_t k = i; k < end; ++k) note_string_character(k);
    return end < text_.size() ? end + 1 : end;
  }

  static LetterSet letter_bit(char c) {
    return LetterSet{1} << (upper(c) - 'A');
  }

  // DEFINT A-Z and its kind list letters, not variables; the letters are
  // noted, for they decide the type of the names that begin with them.
  std::size_t after_letter_ranges(std::size_t i, char type) {
    LetterSet letters = 0;
    while (i < text_.size() && text_[i] != ':' && text_[i] != '\'' &&
           text_[i] != '"') {
      if (!is_letter(text_[i])) {
        ++i;
        continue;
      }
      const char from = text_[i];
      std::size_t next = skip_while(i + 1, is_blank);
      char to = from;
      if (at(next) == '-') {
        next = skip_while(next + 1, is_blank);
        if (is_letter(at(next))) to = text_[next++];
      }
      for (LetterSet bit = letter_bit(from); bit != 0 && bit <= letter_bit(to);
           bit <<= 1)
        letters |= bit;
      i = next;
    }
    sink_.declaration({type, letters});
    return i;
  }

  // The word after DEF names a function (FNA), a segment (SEG) or a
  // machine-code routine (USR0), none of them a variable.  The parameter
  // list and body of a function are ordinary text.
  std::size_t after_defined_word(std::size_t i) {
    i = skip_while(i, is_blank);
    if (!is_letter(at(i))) return i;
    const std::size_t end = end_of_run(i);
    if (code_) tell_defined_word(i, end);
    return end;
  }

  // What DEF defines, as the interpreter's words: SEG, or FN and USR in
  // front of a name.
  void tell_defined_word(std::size_t start, std::size_t end) {
    if (end - start == 3 && word_at(text_, start, "SEG"))
      sink_.reserved_word(start, end, "SEG");
    else
      tell_function_word(start);
  }
  // Letter case does not matter: the words are read as written.
  void tell_function_word(std::size_t start) {
    if (word_at(text_, start, "FN"))
      sink_.reserved_word(start, start + 2, "FN");
    else if (word_at(text_, start, "USR"))
      sink_.reserved_word(start, start + 3, "USR");
  }

  // A reserved word, as the interpreter's word: PRINT# is PRINT.
  void tell_reserved(std::size_t start, std::size_t end,
                     std::string_view word) {
    if (word.size() > 1 && word.back() == '#') word.remove_suffix(1);
    sink_.reserved_word(start, end, word);
  }

  std::size_t after_word(std::size_t start) {
    bool lower_case;
    const std::size_t end = short_names::end_of_run(text_, start, lower_case);
    const std::string_view name =
        name_of(text_.substr(start, end - start), lower_case, name_);
    // Most words are names or reserved words that open nothing: told
    // apart before the switch over the few, whose jump the processor
    // foresees less well.
    const WordKind kind = word_kind(name);
    if (kind == WordKind::kName) return after_name(start, end, name);
    if (code_ && kind != WordKind::kGo) tell_reserved(start, end, name);
    if (kind == WordKind::kReserved) return end;
    switch (kind) {
      // Only the whole word REM opens a comment, as the interpreter reads
      // it: REMARK is a name, here as in kv-plain.
      case WordKind::kRem:
        if (code_) sink_.comment(start);
        return kStop;
      case WordKind::kCommon:
        in_common_ = true;
        return end;
      case WordKind::kChain:
        in_chain_ = true;
        return end;
      case WordKind::kAll:
        if (in_chain_) sink_.shares_all();
        return end;
      case WordKind::kData:
        return after_data(end);
      case WordKind::kDef:
        return after_defined_word(end);
      case WordKind::kDefInt:
        return after_letter_ranges(end, '%');
      case WordKind::kDefSng:
        return after_letter_ranges(end, '!');
      case WordKind::kDefDbl:
        return after_letter_ranges(end, '#');
      case WordKind::kDefStr:
        return after_letter_ranges(end, '$');
      case WordKind::kReserved:
        return end;
      case WordKind::kGo:
        if (const std::size_t keyword_end = go_keyword_end(text_, end);
            keyword_end != kNone) {
          if (code_)
            sink_.reserved_word(
                start, keyword_end,
                upper(text_[keyword_end - 1]) == 'O' ? "GOTO" : "GOSUB");
          return keyword_end;
        }
        break;  // GO alone is a name
      case WordKind::kName:
        break;
    }
    return after_name(start, end, name);
  }

  // A word that is no reserved word.  FN names are user functions and USR
  // names machine-code calls.  A reserved word with a type suffix is the
  // word itself to the interpreter: FIELD#2 is FIELD #2.
  std::size_t after_name(std::size_t start, std::size_t end,
                         std::string_view name) {
    if (begins_with(name, "DEF")) {
      // DEFFNA(X) written together.
      if (code_) {
        sink_.reserved_word(start, start + 3, "DEF");
        if (end > start + 3) tell_defined_word(start + 3, end);
      }
      return after_defined_word(end);
    }
    if (is_reserved_with_suffix(name)) {
      if (code_)
        sink_.reserved_word(start, end, name.substr(0, name.size() - 1));
      return end;
    }
    if (begins_with(name, "FN") || begins_with(name, "USR")) {
      if (code_) tell_function_word(start);
      return end;
    }
    if (in_common_) sink_.shared(name);
    sink_.name(start, end, name);
    return end;
  }

  std::string_view text_;
  ScanSink& sink_;
  std::string name_;  // the name of the word in hand
  static constexpr bool code_ = kCode;  // the rest of the code is told
  bool in_common_ = false;  // inside a COMMON statement
  bool in_chain_ = false;   // inside a CHAIN statement
};

}  // namespace

void scan_record(std::string_view record, ScanSink& sink) {
  if (sink.wants_code())
    Walk<true>(record, sink).run();
  else
    Walk<false>(record, sink).run();
}

namespace {

class Gathering : public ScanSink {
 public:
  void name(std::size_t start, std::size_t end,
            std::string_view name) override {
    found.names.push_back({start, end, std::string(name)});
  }
  void declaration(const Declaration& declaration) override {
    found.declarations.push_back(declaration);
  }
  void shared(std::string_view name) override {
    found.shared.emplace_back(name);
  }
  void shares_all() override { found.shares_all = true; }

  RecordScan found;
};

}  // namespace

RecordScan scan_record(std::string_view record) {
  Gathering gathering;
  scan_record(record, gathering);
  return std::move(gathering.found);
}

std::vector<NameRun> find_names(std::string_view record) {
  return scan_record(record).names;
}

}  // namespace kv::short_names
