#include "plain/trim_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/basic_text.h"
#include "common/text.h"
#include "plain/comment.h"

namespace kv::plain {

namespace {

constexpr std::string_view kSeparators = ":,()*+-\\;=^<>/";

// Every character of a record is looked up here.
constexpr auto kIsSeparator = [] {
  std::array<bool, 256> table{};
  for (const char c : kSeparators) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// The characters at which the squeeze has a decision to make: the blank,
// the quote that opens a literal, and the colon, which starts a statement.
// A separator needs no decision of its own: the blanks next to it are
// squeezed away where they are met.
constexpr bool is_squeeze_stop(char c) {
  return c == ' ' || c == '"' || c == ':';
}

#if defined(__SSE2__)
// The stops among the sixteen bytes at `at`, one bit each, lowest first.
unsigned stops_among_sixteen(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i stops = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')));
  return static_cast<unsigned>(_mm_movemask_epi8(stops));
}
#endif

// The end of the run of characters from `at` on that the squeeze copies as
// they stand: the next stop, or the end of the record.  Runs are short and
// of every length, so a loop over their characters mostly mispredicts its
// end; sixteen characters looked at together mostly hold the whole run.
// On a million ordinary lines with /C/T this halved the squeeze's time.
std::size_t copied_run_end(std::string_view record, std::size_t at) {
#if defined(__SSE2__)
  const std::size_t size = record.size();
  if (size >= 16) {
    for (; at + 16 <= size; at += 16)
      if (const unsigned found = stops_among_sixteen(record.data() + at))
        return at + static_cast<std::size_t>(__builtin_ctz(found));
    if (at == size) return size;
    // A rest shorter than sixteen characters is looked at among the last
    // sixteen, which overlap those already passed.
    const std::size_t last = size - 16;
    const unsigned found =
        stops_among_sixteen(record.data() + last) >> (at - last);
    return found ? at + static_cast<std::size_t>(__builtin_ctz(found)) : size;
  }
#endif
  while (at < record.size() && !is_squeeze_stop(record[at])) ++at;
  return at;
}

// Where a record's text starts (behind its line number, if any) and where
// its first statement starts: behind that number and the blanks after it.
// Used to keep the number and to find a DATA statement (`10DATA 1` is
// one); the trim of a record looks for them once.
struct RecordStart {
  std::size_t text = 0;
  std::size_t statement = 0;
};
RecordStart record_start(std::string_view record) {
  const std::size_t text = text_start(record);
  return {text, skip_blanks(record, text)};
}

// Whether the first statement, at `statement`, is a DATA statement
// followed by a blank.  Before it stand only blanks, tabs and the digits
// of the number, so no "DATA " can come before it: what stands there
// tells, without a search of the whole record.
bool opens_with_data(std::string_view record, std::size_t statement) {
  return statement + 4 < record.size() && record[statement + 4] == ' ' &&
         word_at(record, statement, "DATA");
}

// End of the DATA statement that starts at `at`: its first colon outside
// double quotes, or the end of the record.  `at` itself when no DATA
// statement starts there.  The interpreter reads DATA items as they stand,
// blanks inside them included, so the squeeze must leave them alone.
std::size_t data_statement_end(std::string_view record, std::size_t at) {
  return is_data_statement(record, at) ? data_items_end(record, at) : at;
}

// Where the squeeze writes.  A squeeze never makes a record longer, and at
// no point has it written more than it has read, so room of the record's
// size suffices and every character goes in by a plain store, where
// appending to a string tests its capacity each time; the room is kept
// from record to record and only ever grows.  On a million ordinary lines
// with /C/T the squeeze took a third less time.  Sixteen bytes more let a
// store of sixteen bytes go anywhere the squeeze writes.
class SqueezedText {
 public:
  SqueezedText(std::string& room, std::size_t most) {
    if (room.size() < most + 16) room.resize(most + 16);
    begin_ = at_ = room.data();
  }
  void put(char c) { *at_++ = c; }
  void copy(std::string_view text) {
    // An empty view may hold no pointer, which memcpy must not get.
    if (text.empty()) return;
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
#if defined(__SSE2__)
  // Copies the first `used` of the sixteen bytes at `from`, all sixteen
  // in one store.
  void copy_from_sixteen(const char* from, std::size_t used) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at_),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    at_ += used;
  }
#endif
  std::string_view text() const {
    return {begin_, static_cast<std::size_t>(at_ - begin_)};
  }

 private:
  char* begin_;
  char* at_;
};

// Copies the run of characters from `at` on that stand as they are (see
// copied_run_end), and returns its end.  A run that ends among the next
// sixteen characters, as most do, is copied by one load and one store
// where a call of memcpy cost more than the rest of the copy.
std::size_t copy_run(std::string_view record, std::size_t at,
                     SqueezedText& squeezed) {
#if defined(__SSE2__)
  if (at + 16 <= record.size()) {
    const char* const from = record.data() + at;
    if (const unsigned found = stops_among_sixteen(from)) {
      const auto length = static_cast<std::size_t>(__builtin_ctz(found));
      squeezed.copy_from_sixteen(from, length);
      return at + length;
    }
  }
#endif
  const std::size_t end = copied_run_end(record, at);
  squeezed.copy(record.substr(at, end - at));
  return end;
}

#if defined(__SSE2__)
// The separators, as ranges of character codes: ( ) * + , -  /  : ; < = >
// \\  ^.  All lie below 128, where the processor's signed comparison of
// bytes orders them as codes.
constexpr bool in_separator_ranges(unsigned char c) {
  return (c >= '(' && c <= '-') || c == '/' || (c >= ':' && c <= '>') ||
         c == '\\' || c == '^';
}
constexpr bool separator_ranges_hold_the_separators() {
  for (int c = 0; c < 256; ++c)
    if (in_separator_ranges(static_cast<unsigned char>(c)) != kIsSeparator[c])
      return false;
  return true;
}
static_assert(separator_ranges_hold_the_separators());

__m128i bytes_in_range(__m128i bytes, char low, char high) {
  return _mm_and_si128(
      _mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
      _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// The separators among the sixteen bytes, one bit each, lowest first.
unsigned separators_among(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_or_si128(bytes_in_range(bytes, '(', '-'),
                   bytes_in_range(bytes, ':', '>')),
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')),
                   _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('^')))))));
}

// The bytes equal to `c` among the sixteen, one bit each, lowest first.
unsigned equal_among(__m128i bytes, char c) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

// A run of characters and blanks squeezed sixteen at a time.  Where the
// run goes on over blanks, separators and the characters between them,
// one look at sixteen of them tells which blanks go, and the rest is
// copied around them.  Character by character, each change from a word
// to a blank to a separator was a branch mispredicted: on a million
// ordinary lines with /C/T this took a fifth of the trim's time away.
//
// From `at`, which holds no blank, quote or colon, it squeezes as many
// characters as it can settle together, and tells how many (at least
// one):
//  - up to the first quote or colon, which the squeeze's loop handles;
//  - up to a run of blanks behind an O, which may stand between GO and TO;
//  - up to a run of blanks behind an E or a D and in front of a sign,
//    which may end the mantissa of a number (1E - 2);
//  - up to a run of blanks that goes on behind the sixteen;
//  - a blank that stands before a blank goes, and the last blank of a run
//    goes behind or before a separator and stays otherwise, as in
//    squeeze_blanks.
// The record holds seventeen characters from `at` on: the sixteen and the
// one behind them.
std::size_t squeeze_sixteen(std::string_view record, std::size_t at,
                            SqueezedText& squeezed) {
  const char* const from = record.data() + at;
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i next =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1));
  // One bit per character, the lowest first.
  const unsigned blanks = equal_among(bytes, ' ');
  const unsigned blank_next = equal_among(next, ' ');
  const unsigned separators = separators_among(bytes);
  const unsigned separator_next = separators_among(next);
  const unsigned letters_o =
      equal_among(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'o');
  // + and -, and the ) and / beside them, are the bytes that are ) with
  // bits 1 and 2 cleared: one comparison for them.
  const unsigned sign_next =
      equal_among(_mm_andnot_si128(_mm_set1_epi8(0x06), next), ')');

  const unsigned run_starts = blanks & ~(blanks << 1);
  unsigned limit = equal_among(bytes, '"') | equal_among(bytes, ':') |
                   (run_starts & (letters_o << 1));
  if (blanks & blank_next & 0x8000u)
    limit |= 1u << (31 - __builtin_clz(run_starts));
  unsigned settled =
      limit != 0 ? static_cast<unsigned>(__builtin_ctz(limit)) : 16;

  // The runs of blanks behind a separator: adding the first blank of each
  // carries through the run, so the sum differs from the blanks there.
  const unsigned behind_separator = run_starts & (separators << 1);
  const unsigned after_separator =
      ((blanks + behind_separator) ^ blanks) & blanks;
  const unsigned kept =
      blanks & ~blank_next & ~separator_next & ~after_separator;
  unsigned dropped = blanks & ~kept & ((1u << settled) - 1);
  // A run of blanks that goes in front of a sign may end the mantissa of a
  // number (1E - 2): behind an E or a D it is left to squeeze_blanks, which
  // looks at the digits before them.  Few runs that go stand before a
  // sign, so the letters are looked at for those alone: a look at every
  // run took the squeeze a twentieth longer.  The sixteen begin with no blank,
  // so every run has a character before it among them.
  for (unsigned before_sign = dropped & sign_next; before_sign != 0;
       before_sign &= before_sign - 1) {
    const auto lane = static_cast<unsigned>(__builtin_ctz(before_sign));
    const auto start = static_cast<unsigned>(
        31 - __builtin_clz(run_starts & ((2u << lane) - 1)));
    // D and E in either case are e with bit 0 set.
    if ((from[start - 1] | 0x21) == 'e') {
      settled = start;
      dropped &= (1u << start) - 1;
      break;
    }
  }

  // The pieces between the blanks that go are copied sixteen bytes at a
  // time from a copy of the sixteen, which has room behind them.
  alignas(16) char copy[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(copy), bytes);
  unsigned begin = 0;
  for (; dropped != 0; dropped &= dropped - 1) {
    const auto lane = static_cast<unsigned>(__builtin_ctz(dropped));
    squeezed.copy_from_sixteen(copy + begin, lane - begin);
    begin = lane + 1;
  }
  squeezed.copy_from_sixteen(copy + begin, settled - begin);
  return settled;
}
#endif

// Copies a leading line number and one blank behind it, and returns where
// the squeeze goes on.  The blank stays even before a separator (as in
// `100 :REM`): the number stands apart from its text, as the interpreter
// lists it.  A number run into its text (`20CLS`) is left so.
std::size_t keep_line_number(std::string_view record, std::size_t end,
                             SqueezedText& squeezed) {
  if (end == 0 || end == record.size() || record[end] != ' ') return 0;
  squeezed.copy(record.substr(0, end + 1));
  return skip_blanks(record, end);
}

// Whether a word begins at `pos`, behind a blank, a sign or the digits of
// a number: a line number run into its text (20GO SUB 90) ends where the
// word begins, but the digits of a name (X1GO) do not.
bool begins_word_or_follows_number(std::string_view record, std::size_t pos) {
  std::size_t digits = pos;
  while (digits > 0 && is_digit(record[digits - 1])) --digits;
  if (digits == pos) return begins_word_at(record, pos);
  return digits == 0 || !is_name_char(record[digits - 1]);
}

// Whether the run of blanks at `at` stands between GO and TO or SUB.  Its
// length decides what the interpreter reads there (GO SUB is GOSUB, GO  SUB
// the variables GO and SUB; GO TOTAL two names, GO  TOTAL a jump to TAL),
// so it stays as it is.
bool blanks_after_go(std::string_view record, std::size_t at) {
  if (at < 2 || !word_at(record, at - 2, "GO") ||
      !begins_word_or_follows_number(record, at - 2))
    return false;
  const std::size_t word = skip_blanks(record, at);
  return word_at(record, word, "TO") || word_at(record, word, "SUB");
}

// Whether the run of blanks at `at` ends the mantissa of a number in front
// of a sign: the digits, a point or both (with blanks between them, as the
// interpreter reads a number), then E or D.  The interpreter reads 1E - 2
// as 1 minus 2, and 1E-2 as one hundredth, so one blank stays there.  An
// E or a D behind the digits of a name (X1E) or of a hexadecimal number
// (&H1E) is none.
bool ends_mantissa_before_sign(std::string_view record, std::size_t at,
                               std::size_t end) {
  if (end == record.size() || (record[end] != '+' && record[end] != '-') ||
      at < 2 || (upper(record[at - 1]) != 'E' && upper(record[at - 1]) != 'D'))
    return false;
  std::size_t start = at - 1;
  bool digits = false;
  for (;;) {
    while (start > 0 &&
           (is_digit(record[start - 1]) || record[start - 1] == '.')) {
      digits |= is_digit(record[start - 1]);
      --start;
    }
    std::size_t blanks = start;
    while (blanks > 0 && record[blanks - 1] == ' ') --blanks;
    if (blanks == start || blanks == 0 ||
        (!is_digit(record[blanks - 1]) && record[blanks - 1] != '.'))
      break;
    start = blanks;
  }
  if (!digits) return false;
  if (start == 0) return true;
  const char before = record[start - 1];
  return !is_name_char(before) && before != '&';
}

// Squeezes the run of blanks that starts at `at` and returns its end.  The
// run becomes one blank behind the mantissa of a number in front of a
// sign, stays whole between GO and TO or SUB, goes next to a separator,
// and becomes one blank otherwise (before the line end and at the end of
// the record too).  A separator in front of the run was copied as it stands:
// the squeeze meets a run at its first blank, behind a copied character,
// a closed string literal or the start of the record.
std::size_t squeeze_blanks(std::string_view record, std::size_t at,
                           SqueezedText& squeezed) {
  const std::size_t end = skip_blanks(record, at);
  // Between GO and TO or SUB stands no separator: that test comes last.
  if (at > 0 && is_separator(record[at - 1])) return end;
  if (end < record.size() && is_separator(record[end])) {
    // The signs are separators; an E or a D in front of the run is none.
    if (ends_mantissa_before_sign(record, at, end)) squeezed.put(' ');
    return end;
  }
  if (blanks_after_go(record, at))
    squeezed.copy(record.substr(at, end - at));
  else
    squeezed.put(' ');
  return end;
}

// The record without its leading blanks; a record of blanks only keeps
// them, and the squeeze makes them one.
std::string_view without_leading_blanks(std::string_view record) {
  const std::size_t first = record.find_first_not_of(' ');
  return first == std::string_view::npos ? record : record.substr(first);
}

// A string literal that is still open at the end of the record ends there,
// and its trailing blanks belong to its value: they stay.
std::string_view without_trailing_blanks(std::string_view record) {
  const std::size_t last = record.find_last_not_of(' ');
  // Most records end in no blank, and have no need of the count of quotes,
  // a pass over the whole record.
  if (last == std::string_view::npos || last + 1 == record.size())
    return record;
  const auto quotes = std::count(record.begin(), record.end(), '"');
  if (quotes % 2 == 1) return record;
  return record.substr(0, last + 1);
}

// The squeeze of a record whose starts are known.
std::string_view squeeze_from(std::string_view record, RecordStart start,
                              std::string& room) {
  SqueezedText out(room, record.size());
  std::size_t statement = start.statement;
  std::size_t at = keep_line_number(record, start.text, out);
  while (at < record.size()) {
    if (at == statement) {
      const std::size_t end = data_statement_end(record, at);
      out.copy(record.substr(at, end - at));
      at = end;
      if (at == record.size()) break;
    }
    const char c = record[at];
    if (c == ' ') {
      at = squeeze_blanks(record, at, out);
    } else if (c == '"') {
      // A string literal keeps its blanks: it goes over whole.
      const std::size_t end = string_end(record, at);
      out.copy(record.substr(at, end - at));
      at = end;
    } else if (c == ':') {
      // A separator that starts a statement, which may be DATA; the blanks
      // behind it go.
      out.put(c);
      statement = skip_blanks(record, at + 1);
      at = statement;
    } else {
#if defined(__SSE2__)
      if (at + 17 <= record.size()) {
        at += squeeze_sixteen(record, at, out);
        continue;
      }
#endif
      // Copied as it stands up to the next blank, quote or colon.
      at = copy_run(record, at, out);
    }
  }
  return out.text();
}

}  // namespace

bool is_separator(char c) {
  return kIsSeparator[static_cast<unsigned char>(c)];
}

int first_statement_start(std::string_view record) {
  const std::size_t at = skip_blanks(record, text_start(record));
  return at < record.size() && record[at] != '\n' ? static_cast<int>(at) : -1;
}

bool starts_with_data_statement(std::string_view record) {
  return opens_with_data(record, record_start(record).statement);
}

std::string squeeze(std::string_view record) {
  std::string squeezed;
  squeeze(record, squeezed);
  return squeezed;
}

void squeeze(std::string_view record, std::string& squeezed) {
  squeezed.resize(squeezed_into(record, squeezed).size());
}

std::string_view squeezed_into(std::string_view record, std::string& room) {
  return squeeze_from(record, record_start(record), room);
}

std::string_view trimmed(std::string_view record, std::string& room) {
  record = without_trailing_blanks(without_leading_blanks(record));
  const RecordStart start = record_start(record);
  if (opens_with_data(record, start.statement)) return record;
  return squeeze_from(record, start, room);
}

void trim_record(std::string& record) {
  std::string squeezed;
  trim_record(record, squeezed);
}

void trim_record(std::string& record, std::string& squeezed) {
  const std::string_view result = trimmed(record, squeezed);
  if (result.data() == squeezed.data()) {
    squeezed.resize(result.size());
    record.swap(squeezed);
    return;
  }
  // The record itself, without its blanks at either end.
  const auto begin = static_cast<std::size_t>(result.data() - record.data());
  record.erase(begin + result.size());
  record.erase(0, begin);
}

namespace {

// A trimmed follower with nothing to carry a line number.  Merging it would
// leave the number alone on a line, and a line that holds only a number
// deletes that line when the interpreter loads the file.
bool is_empty_follower(std::string_view trimmed) {
  return is_empty_record(trimmed) ||
         trimmed.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

bool is_comment_line(std::string_view record) {
  const LineNumberField field = line_number_field(record);
  if (field.empty()) return false;
  // Most first statements begin with no character that begins a comment
  // form, in either letter case: they are settled without a capital copy.
  const std::size_t first = skip_blanks(record, field.end);
  if (first == record.size() || !may_begin_comment(upper(record[first])))
    return false;
  const std::string upper = upper_cased(record);
  if (holds_metacommand(upper)) return false;
  return first_statement_is_comment(upper, first);
}

TrimLoop::TrimLoop(Sink write, CounterShown show_counter)
    : write_(std::move(write)), show_counter_(std::move(show_counter)) {}

// Records are trimmed where they stand, and copied only to be held or
// merged: a copy of each record cost a tenth of the trim pass.
void TrimLoop::take(std::string_view record) {
  record = without_leading_carriage_returns(record);
  if (holding_)
    follow_held(record);
  else
    handle(record);
}

void TrimLoop::finish() {
  if (!holding_) return;
  holding_ = false;
  write_(held_);
  held_.clear();
}

void TrimLoop::handle(std::string_view record) {
  // A record that carries nothing is skipped uncounted.
  if (is_empty_record(record)) return;
  ++counter_;
  if (show_counter_) show_counter_(counter_);
  const std::string_view result = trimmed(record, squeezed_);
  if (!is_comment_line(result)) {
    write_(result);
    return;
  }
  held_.assign(result);
  holding_ = true;
}

void TrimLoop::follow_held(std::string_view follower) {
  const std::string_view result = trimmed(follower, squeezed_);
  if (is_empty_follower(result)) return;  // the next record follows
  holding_ = false;
  if (has_line_number(result)) {
    // A numbered line keeps its own number; the comment line stays as it
    // is, and the follower, trimmed, is handled in its own right.
    write_(held_);
    held_.clear();
    record_.assign(result);
    handle(record_);
    return;
  }
  record_.assign(line_number_digits(held_));
  record_ += ' ';
  record_ += result;
  held_.clear();
  write_(record_);
}

std::vector<std::string> trim_records(const std::vector<std::string>& records,
                                      int* counted) {
  std::vector<std::string> out;
  TrimLoop loop([&](std::string_view record) { out.emplace_back(record); },
                nullptr);
  for (const std::string& record : records) loop.take(record);
  loop.finish();
  if (counted) *counted = loop.records_counted();
  return out;
}

}  // namespace kv::plain
