#include "xref/line_facts.h"

#include <optional>
#include <utility>

#include "common/basic_text.h"

namespace kv::xref {

using short_names::Declaration;

void LetterTypes::declare(const Declaration& declaration) {
  for (int letter = 0; letter < 26; ++letter)
    if ((declaration.letters >> letter) & 1) types_[letter] = declaration.type;
}

char LetterTypes::type_of(std::string_view name) const {
  if (name.empty()) return '!';
  if (is_type_suffix(name.back())) return name.back();
  const char first = upper(name[0]);
  return first >= 'A' && first <= 'Z' ? types_[first - 'A'] : '!';
}

namespace {

// What the scan tells of a line, in the order it stands, with the marks
// of the code between (brackets, =, commas, colons) that the statements
// are read by.
enum class Kind {
  kWord,
  kName,
  kMark,
  kString,
  kData,
  kComment,
  kDeclaration,
  kStringVariable,  // a variable that a DRAW or PLAY string reads
};

struct Token {
  Token(Kind kind, std::size_t start, std::size_t end)
      : kind(kind), start(start), end(end) {}
  Kind kind;
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;  // a word or name as the scan gives it
  char mark = 0;
  Declaration declaration;
};

// The marks that matter to the statements.  Between the scan's words
// stand nothing but them, blanks, operators and numbers, none of which
// holds one of these (a string or a comment never stands there).
bool is_mark(char c) {
  switch (c) {
    case '(': case ')': case '[': case ']': case '=': case ',': case ';':
    case ':': case '#': case '?':
      return true;
    default:
      return false;
  }
}

class Tokens : public short_names::ScanSink {
 public:
  Tokens(std::string_view record, std::size_t from)
      : record_(record), from_(from), done_(from) {}

  std::vector<Token> take() && {
    marks_until(record_.size());
    flush_string_variables();
    return std::move(tokens_);
  }

 private:
  bool wants_code() const override { return true; }
  void name(std::size_t start, std::size_t end,
            std::string_view name) override {
    push(Kind::kName, start, end, name);
  }
  void declaration(const Declaration& declaration) override {
    Token token(Kind::kDeclaration, done_, done_);
    token.declaration = declaration;
    tokens_.push_back(std::move(token));
  }
  void shared(std::string_view) override {}
  void shares_all() override {}
  void reserved_word(std::size_t start, std::size_t end,
                     std::string_view word) override {
    push(Kind::kWord, start, end, word);
  }
  void string_literal(std::size_t start, std::size_t end) override {
    push(Kind::kString, start, end, "");
    flush_string_variables();
  }
  void data_items(std::size_t start, std::size_t end) override {
    push(Kind::kData, start, end, "");
  }
  void comment(std::size_t start) override {
    push(Kind::kComment, start, record_.size(), "");
  }
  // Told before the string that holds it: it joins the tokens behind it.
  void string_variable(std::string_view name) override {
    string_variables_.emplace_back(name);
  }

  void push(Kind kind, std::size_t start, std::size_t end,
            std::string_view text) {
    if (start < from_) return;  // the line number
    marks_until(start);
    flush_string_variables();
    Token token(kind, start, end);
    token.text = std::string(text);
    tokens_.push_back(std::move(token));
    if (end > done_) done_ = end;
  }
  void marks_until(std::size_t until) {
    for (std::size_t i = done_; i < until && i < record_.size(); ++i)
      if (is_mark(record_[i])) {
        Token token(Kind::kMark, i, i + 1);
        token.mark = record_[i];
        tokens_.push_back(std::move(token));
      }
    if (until > done_) done_ = until;
  }
  void flush_string_variables() {
    for (std::string& name : string_variables_) {
      Token token(Kind::kStringVariable, done_, done_);
      token.text = std::move(name);
      tokens_.push_back(std::move(token));
    }
    string_variables_.clear();
  }

  std::string_view record_;
  std::size_t from_;
  std::size_t done_;  // where the marks are looked for next
  std::vector<Token> tokens_;
  std::vector<std::string> string_variables_;
};

// How a statement begins.
enum class Opened { kLine, kColon, kThen, kElse };

struct Statement {
  std::size_t begin = 0;  // its tokens [begin, end)
  std::size_t end = 0;
  // Before the THEN or ELSE that ends it: THEN 100 ELSE leaves a statement
  // of nothing but its ELSE.
  std::size_t content_end = 0;
  Opened opened = Opened::kLine;
  bool empty() const { return begin >= content_end; }
};

bool is_word(const Token& token, std::string_view word) {
  return token.kind == Kind::kWord && token.text == word;
}
bool is_mark(const Token& token, char mark) {
  return token.kind == Kind::kMark && token.mark == mark;
}
bool opens_bracket(const Token& token) {
  return is_mark(token, '(') || is_mark(token, '[');
}
bool closes_bracket(const Token& token) {
  return is_mark(token, ')') || is_mark(token, ']');
}

// The statements of a line: a colon ends one, and THEN and ELSE end one
// and begin the next (which is empty where a line number follows them).
std::vector<Statement> statements_of(const std::vector<Token>& tokens) {
  std::vector<Statement> statements;
  Statement current;
  // The statement ends at `content_end`; its tokens reach to `end`.
  const auto close = [&](std::size_t content_end, std::size_t end,
                         Opened next) {
    current.content_end = content_end;
    current.end = end;
    statements.push_back(current);
    current = {};
    current.begin = end;
    current.opened = next;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (is_mark(token, ':')) {
      close(i, i, Opened::kColon);
      current.begin = i + 1;
    } else if (is_word(token, "THEN") || is_word(token, "ELSE")) {
      // The word stays with the statement it ends, for the keywords.
      close(i, i + 1, token.text == "THEN" ? Opened::kThen : Opened::kElse);
    }
  }
  current.end = current.content_end = tokens.size();
  statements.push_back(current);
  return statements;
}

// What the machine must offer for a keyword: the screen, sound, memory
// and ports, files and devices, the printer, the other devices.
struct MachineWord {
  std::string_view keyword;
  std::string_view machine;
};
constexpr MachineWord kMachineWords[] = {
    {"SCREEN", "screen"},   {"CLS", "screen"},      {"COLOR", "screen"},
    {"LOCATE", "screen"},   {"CSRLIN", "screen"},   {"POS", "screen"},
    {"WIDTH", "screen"},    {"PALETTE", "screen"},  {"PCOPY", "screen"},
    {"VIEW", "screen"},     {"WINDOW", "screen"},   {"PMAP", "screen"},
    {"POINT", "screen"},    {"PSET", "screen"},     {"PRESET", "screen"},
    {"LINE", "screen"},     {"CIRCLE", "screen"},   {"DRAW", "screen"},
    {"PAINT", "screen"},    {"GET", "screen"},      {"PUT", "screen"},
    {"SOUND", "sound"},     {"PLAY", "sound"},      {"BEEP", "sound"},
    {"NOISE", "sound"},
    {"PEEK", "memory and ports"},  {"POKE", "memory and ports"},
    {"OUT", "memory and ports"},   {"INP", "memory and ports"},
    {"WAIT", "memory and ports"},  {"DEF SEG", "memory and ports"},
    {"DEF USR", "memory and ports"}, {"USR", "memory and ports"},
    {"CALL", "memory and ports"},  {"CALLS", "memory and ports"},
    {"BLOAD", "memory and ports"}, {"BSAVE", "memory and ports"},
    {"VARPTR", "memory and ports"}, {"VARPTR$", "memory and ports"},
    {"IOCTL", "memory and ports"}, {"IOCTL$", "memory and ports"},
    {"FRE", "memory and ports"},
    {"OPEN", "files"},      {"CLOSE", "files"},     {"FIELD", "files"},
    {"GET #", "files"},     {"PUT #", "files"},     {"LSET", "files"},
    {"RSET", "files"},      {"PRINT #", "files"},   {"INPUT #", "files"},
    {"LINE INPUT #", "files"}, {"WRITE #", "files"}, {"EOF", "files"},
    {"LOC", "files"},       {"LOF", "files"},       {"KILL", "files"},
    {"NAME", "files"},      {"FILES", "files"},     {"MKDIR", "files"},
    {"RMDIR", "files"},     {"CHDIR", "files"},     {"RESET", "files"},
    {"LOCK", "files"},      {"UNLOCK", "files"},    {"CVI", "files"},
    {"CVS", "files"},       {"CVD", "files"},       {"MKI$", "files"},
    {"MKS$", "files"},      {"MKD$", "files"},      {"CHAIN", "files"},
    {"MERGE", "files"},     {"LOAD", "files"},      {"SAVE", "files"},
    {"ERDEV", "files"},     {"ERDEV$", "files"},    {"EXTERR", "files"},
    {"SHELL", "files"},     {"ENVIRON", "files"},   {"ENVIRON$", "files"},
    {"LPRINT", "printer"},  {"LLIST", "printer"},   {"LPOS", "printer"},
    {"LCOPY", "printer"},
    {"KEY", "devices"},     {"STICK", "devices"},   {"STRIG", "devices"},
    {"PEN", "devices"},     {"COM", "devices"},     {"MOTOR", "devices"},
    {"TIMER", "devices"},   {"TERM", "devices"},    {"INKEY$", "devices"},
    {"DATE$", "devices"},   {"TIME$", "devices"},
};

}  // namespace

std::string_view machine_of(std::string_view keyword) {
  for (const MachineWord& word : kMachineWords)
    if (word.keyword == keyword) return word.machine;
  return {};
}

namespace {

// What ends the flow of a line when it is the line's last statement.
constexpr std::string_view kFlowEnders[] = {
    "GOTO", "END", "STOP", "RETURN", "RUN", "SYSTEM", "RESUME", "CHAIN"};

bool ends_flow(std::string_view word) {
  for (std::string_view ender : kFlowEnders)
    if (word == ender) return true;
  return false;
}

class LineReader {
 public:
  LineReader(std::string_view record, std::vector<Token> tokens,
             LetterTypes& types)
      : record_(record), tokens_(std::move(tokens)), types_(types) {}

  LineFacts read() {
    const std::vector<Statement> statements = statements_of(tokens_);
    for (const Statement& statement : statements) read_statement(statement);
    facts_.ends_flow = flow_end(statements);
    return std::move(facts_);
  }

 private:
  // The first character that is not a blank behind a token: what the
  // statement forms PRINT # and GET ( are told by.
  char after(const Token& token) const {
    std::size_t i = token.end;
    while (i < record_.size() && (record_[i] == ' ' || record_[i] == '\t'))
      ++i;
    return i < record_.size() ? record_[i] : '\0';
  }
  // PRINT#1 runs the # into its word; PRINT #1 stands apart.
  bool file_form(const Token& word) const {
    return (word.end > word.start && record_[word.end - 1] == '#') ||
           after(word) == '#';
  }
  // A name with a bracket right behind it (blanks between allowed) is an
  // array's element: A(1), A (1), A[1].
  bool subscripted(const Token& name) const {
    const char next = after(name);
    return next == '(' || next == '[';
  }
  bool graphics_form(std::size_t word, std::size_t end) const {
    return after(tokens_[word]) == '(' ||
           (word + 1 < end && is_word(tokens_[word + 1], "STEP"));
  }

  void read_statement(const Statement& statement);
  void note_keywords(const Statement& statement);
  void note_names(const Statement& statement);
  std::string flow_end(const std::vector<Statement>& statements) const;
  bool part_ends(const Statement& statement) const;

  void add_name(std::size_t index, Use use, std::string_view by,
                bool array = false) {
    const Token& token = tokens_[index];
    NameUse name;
    name.start = token.start;
    name.end = token.end;
    name.name = token.text;
    name.written = std::string(record_.substr(token.start, token.end - token.start));
    name.type = types_.type_of(token.text);
    name.array = array || subscripted(token);
    name.use = use;
    name.by = std::string(by);
    facts_.names.push_back(std::move(name));
  }

  std::string_view record_;
  std::vector<Token> tokens_;
  LetterTypes& types_;
  LineFacts facts_;
};

void LineReader::read_statement(const Statement& statement) {
  for (std::size_t i = statement.begin; i < statement.end; ++i) {
    const Token& token = tokens_[i];
    if (token.kind == Kind::kComment) ++facts_.comments;
    // Before the names behind it, whose types it gives.
    if (token.kind == Kind::kDeclaration) {
      types_.declare(token.declaration);
      facts_.declarations.push_back(token.declaration);
    }
  }
  note_keywords(statement);
  if (statement.empty()) return;
  ++facts_.statements;
  const Token& first = tokens_[statement.begin];
  if (first.kind != Kind::kComment && !is_word(first, "DATA") &&
      !is_word(first, "REM"))
    facts_.executes = true;
  note_names(statement);
}

void LineReader::note_keywords(const Statement& statement) {
  std::vector<std::string>& keywords = facts_.keywords;
  for (std::size_t i = statement.begin; i < statement.end; ++i) {
    const Token& token = tokens_[i];
    // ? is PRINT, where a statement begins.
    if (i == statement.begin && is_mark(token, '?')) {
      keywords.push_back(after(token) == '#' ? "PRINT #" : "PRINT");
      continue;
    }
    if (token.kind != Kind::kWord) continue;
    const Token* next = i + 1 < statement.end ? &tokens_[i + 1] : nullptr;
    const std::string& word = token.text;
    if (word == "LINE" && next && is_word(*next, "INPUT")) {
      keywords.push_back(file_form(*next) ? "LINE INPUT #" : "LINE INPUT");
      ++i;
    } else if (word == "DEF" && next &&
               (is_word(*next, "SEG") || is_word(*next, "FN") ||
                is_word(*next, "USR"))) {
      keywords.push_back("DEF " + next->text);
      ++i;
    } else if (word == "ON" && next && is_word(*next, "ERROR")) {
      keywords.push_back("ON ERROR");
      ++i;
    } else if (word == "PRINT" || word == "INPUT" || word == "WRITE") {
      keywords.push_back(file_form(token) ? word + " #" : word);
    } else if (word == "GET" || word == "PUT") {
      keywords.push_back(graphics_form(i, statement.end) ? word : word + " #");
    } else {
      keywords.push_back(word);
    }
  }
}

// Which names a statement sets is told by its first word (or, for an
// assignment, by the = behind its first name); every other name is read.
void LineReader::note_names(const Statement& statement) {
  const std::size_t begin = statement.begin, end = statement.content_end;
  const Token& first = tokens_[begin];
  std::vector<std::optional<Use>> uses(end - begin);
  std::vector<std::string> by(end - begin);
  std::vector<bool> arrays(end - begin, false);
  const auto set = [&](std::size_t index, Use use, std::string_view how) {
    if (index < end && tokens_[index].kind == Kind::kName) {
      uses[index - begin] = use;
      by[index - begin] = std::string(how);
    }
  };
  // The depth of brackets at each token: names at depth 0 are those a
  // statement lists, deeper ones are subscripts and arguments.
  std::vector<int> depth(end - begin, 0);
  int d = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (closes_bracket(tokens_[i]) && d > 0) --d;
    depth[i - begin] = d;
    if (opens_bracket(tokens_[i])) ++d;
  }
  const auto each_listed = [&](std::size_t from, auto&& action) {
    for (std::size_t i = from; i < end; ++i)
      if (tokens_[i].kind == Kind::kName && depth[i - begin] == 0) action(i);
  };
  // The token behind a name and its subscripts.
  const auto behind = [&](std::size_t name) {
    std::size_t i = name + 1;
    if (i < end && subscripted(tokens_[name]) && opens_bracket(tokens_[i])) {
      const int level = depth[i - begin];
      ++i;
      while (i < end && !(closes_bracket(tokens_[i]) && depth[i - begin] == level))
        ++i;
      ++i;
    }
    return i;
  };
  const auto assignment = [&](std::size_t name, std::string_view how) {
    const std::size_t i = behind(name);
    if (i < end && is_mark(tokens_[i], '=')) set(name, Use::kSet, how);
  };

  if (first.kind == Kind::kName) {
    assignment(begin, "=");
  } else if (is_word(first, "LET")) {
    assignment(begin + 1, "LET");
  } else if (is_word(first, "MID$")) {
    if (begin + 1 < end && opens_bracket(tokens_[begin + 1]))
      set(begin + 2, Use::kSet, "MID$");
  } else if (is_word(first, "LSET") || is_word(first, "RSET")) {
    set(begin + 1, Use::kSet, first.text);
  } else if (is_word(first, "FOR")) {
    set(begin + 1, Use::kSet, "FOR");
  } else if (is_word(first, "INPUT") || is_word(first, "READ") ||
             (is_word(first, "LINE") && begin + 1 < end &&
              is_word(tokens_[begin + 1], "INPUT"))) {
    const bool line = is_word(first, "LINE");
    const Token& word = tokens_[begin + (line ? 1 : 0)];
    // INPUT #1, A: the file number is read, the names behind it are set.
    std::size_t from = begin + (line ? 2 : 1);
    if (word.text == "INPUT" && file_form(word)) {
      while (from < end && !(is_mark(tokens_[from], ',') &&
                             depth[from - begin] == 0))
        ++from;
    }
    const std::string how = line ? "LINE INPUT" : word.text;
    each_listed(from, [&](std::size_t i) { set(i, Use::kSet, how); });
  } else if (is_word(first, "FIELD")) {
    for (std::size_t i = begin + 1; i + 1 < end; ++i)
      if (is_word(tokens_[i], "AS") && depth[i - begin] == 0)
        set(i + 1, Use::kSet, "FIELD");
  } else if (is_word(first, "SWAP")) {
    each_listed(begin + 1, [&](std::size_t i) { set(i, Use::kSet, "SWAP"); });
  } else if (is_word(first, "COMMON")) {
    each_listed(begin + 1,
                [&](std::size_t i) { set(i, Use::kSet, "COMMON"); });
  } else if (is_word(first, "GET") && !graphics_form(begin, end)) {
    facts_.reads_record = true;
  } else if (is_word(first, "GET") && graphics_form(begin, end)) {
    // GET (X1,Y1)-(X2,Y2),A: the array takes what the screen shows.
    each_listed(begin + 1, [&](std::size_t i) {
      set(i, Use::kSet, "GET");
      arrays[i - begin] = true;
    });
  } else if ((is_word(first, "PUT") && graphics_form(begin, end)) ||
             is_word(first, "ERASE")) {
    each_listed(begin + 1, [&](std::size_t i) { arrays[i - begin] = true; });
  } else if (is_word(first, "DIM")) {
    each_listed(begin + 1, [&](std::size_t i) {
      set(i, Use::kDimension, "DIM");
      arrays[i - begin] = true;
    });
  } else if (is_word(first, "DEF") && begin + 2 < end &&
             is_word(tokens_[begin + 1], "FN") &&
             opens_bracket(tokens_[begin + 2])) {
    // The parameters of DEF FNA(X, Y) are set by each call.
    for (std::size_t i = begin + 3; i < end && depth[i - begin] > 0; ++i)
      set(i, Use::kSet, "DEF FN");
  }

  for (std::size_t i = begin; i < end; ++i) {
    const Token& token = tokens_[i];
    if (token.kind == Kind::kStringVariable) {
      NameUse name;
      name.name = name.written = token.text;
      name.type = types_.type_of(token.text);
      facts_.names.push_back(std::move(name));
    }
    if (token.kind != Kind::kName) continue;
    // NEXT I reads I, steps it on and compares it.
    if (is_word(first, "NEXT") && depth[i - begin] == 0)
      add_name(i, Use::kSet, "NEXT");
    add_name(i, uses[i - begin].value_or(Use::kRead), by[i - begin],
             arrays[i - begin]);
  }
}

// A part of an IF that cannot go on: THEN 100 or ELSE 200 (an empty
// statement behind them), or a statement that ends the flow, or IF X GOTO
// 100 itself.
bool LineReader::part_ends(const Statement& statement) const {
  if (statement.empty())
    return statement.opened == Opened::kThen ||
           statement.opened == Opened::kElse;
  const Token& first = tokens_[statement.begin];
  if (first.kind == Kind::kWord && ends_flow(first.text)) return true;
  if (!is_word(first, "IF")) return false;
  bool then = false, go_to = false;
  for (std::size_t i = statement.begin; i < statement.content_end; ++i) {
    then |= is_word(tokens_[i], "THEN");
    go_to |= is_word(tokens_[i], "GOTO");
  }
  return go_to && !then;
}

std::string LineReader::flow_end(
    const std::vector<Statement>& statements) const {
  // The last statement that holds anything (a comment may follow).
  std::size_t last = statements.size();
  std::size_t ifs = 0, elses = 0, else_at = 0;
  for (std::size_t s = 0; s < statements.size(); ++s) {
    const Statement& statement = statements[s];
    for (std::size_t i = statement.begin; i < statement.end; ++i) {
      if (is_word(tokens_[i], "IF")) ++ifs;
      if (is_word(tokens_[i], "ELSE")) ++elses;
    }
    if (statement.opened == Opened::kElse) else_at = s;
    const bool comment_only =
        !statement.empty() &&
        (tokens_[statement.begin].kind == Kind::kComment ||
         is_word(tokens_[statement.begin], "REM"));
    if ((!statement.empty() && !comment_only) ||
        statement.opened == Opened::kThen || statement.opened == Opened::kElse)
      last = s;
  }
  if (last == statements.size()) return "";
  if (ifs == 0) {
    const Statement& statement = statements[last];
    if (statement.empty()) return "";
    const Token& first = tokens_[statement.begin];
    return first.kind == Kind::kWord && ends_flow(first.text) ? first.text
                                                              : "";
  }
  // IF ... THEN ... ELSE ...: both ways must end.
  if (ifs == 1 && elses == 1 && else_at > 0 && last >= else_at &&
      part_ends(statements[else_at - 1]) && part_ends(statements[last]))
    return "IF";
  return "";
}

}  // namespace

LineFacts read_line(std::string_view record, std::size_t from,
                    LetterTypes& types) {
  Tokens tokens(record, from);
  short_names::scan_record(record, tokens);
  return LineReader(record, std::move(tokens).take(), types).read();
}

}  // namespace kv::xref
