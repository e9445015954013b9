#include "common/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/basic_text.h"
#include "common/batch_run.h"
#include "common/files.h"
#include "common/text.h"
#include "common/two_pass_input.h"
#include "common/whole_file.h"

namespace kv {

namespace {

constexpr char kBell = 7;

// The directory part of a path and its last name.
std::pair<std::string, std::string> split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Whether two names would create one file: outputs need not exist yet when
// they are compared.
bool same_new_file(const std::string& a, const std::string& b) {
  const auto [dir_a, name_a] = split_path(a);
  const auto [dir_b, name_b] = split_path(b);
  return !name_a.empty() && name_a == name_b && same_file(dir_a, dir_b);
}

bool goes_to_standard_output(const FileName& result) {
  return result.standard_stream() ||
         own_descriptor_behind(result.typed) == STDOUT_FILENO;
}

// The name as the shell takes it back: in single quotes unless it holds
// only characters that the shell leaves alone.
std::string shell_word(const std::string& name) {
  const bool plain =
      !name.empty() &&
      std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr("_./+-=:,@%", c) != nullptr;
      });
  if (plain) return name;
  std::string quoted = "'";
  for (char c : name)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The program's name as a command: "kv-plain" for KV-PLAIN.
std::string command_name(std::string_view name) {
  std::string command(name);
  for (char& c : command)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return command;
}

constexpr const char* kLicenceLine =
    "MIT licence: free software, free to change and redistribute; "
    "NO WARRANTY.";

bool has_upper_case(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isupper(c); });
}
bool has_lower_case(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::islower(c); });
}

// The input's name with the extension .txt in place of its own, in the
// letter case of the name: PROG.BAS gives PROG.TXT, prog.bas prog.txt.
std::string text_name_for(const std::string& input) {
  if (input == "-") return "program.txt";
  const std::size_t slash = input.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = input.rfind('.');
  const bool has_extension =
      dot != std::string::npos && dot > base && dot + 1 < input.size();
  const std::string stem = has_extension ? input.substr(0, dot) : input;
  const std::string_view cased =
      std::string_view(input).substr(has_extension ? dot + 1 : base);
  const char* extension =
      has_upper_case(cased) && !has_lower_case(cased) ? ".TXT" : ".txt";
  const std::string name = stem + extension;
  return name == input ? input + extension : name;
}

}  // namespace

const char* const kVersion = KV_VERSION;

FileName named(const std::string& typed) { return {typed, typed}; }

std::string list_command(const std::string& input) {
  return "kv-list " + shell_word(input) + " " +
         shell_word(text_name_for(input));
}

Run::Run(Console& console, const ProgramText& text,
         const std::vector<std::string>& args, bool quiet)
    : console_(console),
      text_(text),
      screen_(console, text.screen != nullptr ? *text.screen : kTallyScreen),
      args_(args),
      quiet_(quiet) {
  take_switches();
  // Quiet: nothing on standard output but a result, every message on
  // standard error.
  if (quiet_) console_.send_messages_to_standard_error();
  for (std::size_t i = 0; i < args_.size() && i < text_.most_files; ++i) {
    files_.push_back(named(args_[i]));
    if (i > 0 && goes_to_standard_output(files_.back()))
      console_.send_messages_to_standard_error();
  }
  if (text_.result_defaults_to_standard_output && files_.size() == 1) {
    files_.push_back({"-", "-"});
    console_.send_messages_to_standard_error();
  }
  check_arguments();
}

Run::Run(Console& console, const ProgramText& text,
         const std::vector<std::string>& args, FileInBatch& batch)
    : console_(console),
      text_(text),
      screen_(console, text.screen != nullptr ? *text.screen : kTallyScreen),
      args_(args),
      quiet_(true),
      batch_(&batch) {
  take_switches();
  for (std::size_t i = 0; i < 2 && i < args_.size(); ++i)
    files_.push_back(named(args_[i]));
}

// The program's switches are taken out of the arguments, so that they
// neither name a file nor count among the arguments.
void Run::take_switches() {
  std::vector<std::string> rest;
  for (std::string& arg : args_) {
    bool is_switch = false;
    for (const char* name : text_.switches) is_switch |= arg == name;
    if (is_switch)
      switches_.push_back(std::move(arg));
    else
      rest.push_back(std::move(arg));
  }
  args_ = std::move(rest);
}

bool Run::has_switch(std::string_view name) const {
  for (const std::string& given : switches_)
    if (given == name) return true;
  return false;
}

std::span<const std::string> Run::option_fields() const {
  if (args_.size() <= files_.size()) return {};
  return std::span<const std::string>(args_).subspan(files_.size());
}

void print_usage(Console& console, const ProgramText& text) {
  std::string usage = kv::format(text.usage_title, text.version);
  for (const char* line : text.usage) usage += line;
  console.print(usage);
}

namespace {

// Help and the version are asked for in the forms every command takes; the
// usage goes to standard output and the run ends well.
void answer_request(Console& console, const ProgramText& text,
                    CommandLine::Request request) {
  switch (request) {
    case CommandLine::Request::kNone:
      return;
    case CommandLine::Request::kHelp:
      print_usage(console, text);
      end_run(0);
    case CommandLine::Request::kVersion:
      console.print(kv::format("%s (KV BASIC tools) %s\n%s version %s\n%s",
                               command_name(text.name).c_str(), kVersion,
                               text.name, text.version, kLicenceLine));
      end_run(0);
  }
}

}  // namespace

// The printer's name is a DOS device's, which DOS took in either letter
// case; no file of that name is ever made.
bool Run::is_printer(const FileName& name) const {
  return text_.printer_name != nullptr &&
         upper_cased(name.typed) == text_.printer_name;
}

// "-" is two streams: standard input as the input, standard output as a
// result.
std::optional<FileIdentity> Run::identity(std::size_t index) const {
  if (files_[index].standard_stream())
    return identity_of_descriptor(index == 0 ? STDIN_FILENO : STDOUT_FILENO);
  return identity_of(files_[index].typed);
}

// A standard stream that is the very file another name leads to (or that
// the other stream is) would have the run read its own result, or replace
// its input.  A terminal, /dev/null or a socket may well be standard input
// and output at once.
bool Run::stream_is_file(std::size_t i, std::size_t j) const {
  if (is_printer(files_[i]) || is_printer(files_[j])) return false;
  const std::optional<FileIdentity> a = identity(i);
  const std::optional<FileIdentity> b = identity(j);
  return a && b && a->is_same_file(*b) && a->type != S_IFCHR &&
         a->type != S_IFSOCK;
}

// Two names of one file would have an output overwrite the input, or
// another output: refused when the names are equal or lead to one file.
bool Run::one_file(std::size_t i, std::size_t j) const {
  const FileName& a = files_[i];
  const FileName& b = files_[j];
  if (a.standard_stream() && b.standard_stream() && i > 0 && j > 0) return true;
  if (a.standard_stream() || b.standard_stream()) return stream_is_file(i, j);
  if (a.typed == b.typed) return true;
  if (is_printer(a) || is_printer(b)) return false;
  return same_file(a.typed, b.typed) || same_new_file(a.typed, b.typed);
}

bool Run::counts_as_argument(std::size_t index) const {
  return index < text_.most_files || text_.option_mark == 0 ||
         args_[index].empty() || args_[index][0] != text_.option_mark;
}

void Run::check_arguments() {
  if (args_.size() < text_.least_arguments) refuse_with_usage();
  const auto count = [&] {
    std::size_t counted = 0;
    for (std::size_t i = 0; i < args_.size(); ++i)
      if (counts_as_argument(i)) ++counted;
    if (counted > text_.most_arguments)
      refuse(message(text_.messages.too_many_arguments));
  };
  if (!text_.names_before_count) count();
  for (std::size_t i = 0; i + 1 < files_.size(); ++i)
    for (std::size_t j = i + 1; j < files_.size(); ++j)
      if (one_file(i, j)) refuse(message(text_.messages.same_files));
  if (text_.names_before_count) count();
}

std::string Run::message(const char* format) const {
  return kv::format(format, kBell);
}

std::string Run::message(const char* format, const std::string& name) const {
  return kv::format(format, kBell, visible(name).c_str());
}

std::string Run::with_reason(std::string message, int error) const {
  if (error != 0 && !console_.screen()) {
    message += ": ";
    message += error_text(error);
  }
  return message;
}

void Run::refuse(const std::string& message) {
  if (batch_ == nullptr || !batch_->take_message(message, true))
    console_.error(message);
  end_run(1);
}

void Run::refuse_with_usage() {
  print_usage(console_, text_);
  end_run(1);
}

void Run::refuse_to_open(const FileName& name, int error) {
  refuse(with_reason(message(text_.messages.cant_open, name.shown), error));
}

void Run::before_opening_input() {
  if (batch_ != nullptr) batch_->before_opening();
}

void Run::open_input(TwoPassInput& input, const FileName& name) {
  before_opening_input();
  if (!input.open(name.typed)) refuse_to_open(name, input.error());
  input_ = &input;
}

void Run::open_input(SourceFile& input, const FileName& name) {
  before_opening_input();
  if (name.standard_stream()) {
    input.attach(::dup(STDIN_FILENO));
    return;
  }
  if (!input.open(name.typed)) refuse_to_open(name, input.error());
}

std::string Run::read_whole_input(SourceFile& input, const FileName& name) {
  std::string bytes;
  if (!input.read_all(bytes)) fail_to_read(name, input.error());
  input.close();
  return bytes;
}

void Run::create_output(WholeFile& output, const FileName& name) {
  if (input_ != nullptr)
    output.follow_line_ends([input = input_] { return input->line_end(); });
  if (batch_ != nullptr) {
    batch_->open_result(*this, output, name);
    return;
  }
  if (name.standard_stream()) {
    output.open_standard_output();
    return;
  }
  if (!output.open(name.typed)) refuse_to_open(name, errno);
}

void Run::draw_screen(const std::function<void()>& own_rows) {
  screen_.draw(text_.frame, text_.version, file(0).shown, file(1).shown);
  own_rows();
  start_ = time_of_day();
  screen_.show_start_time(start_);
}

void Run::fail(const std::string& message) {
  if (batch_ == nullptr || !batch_->take_message(message, true))
    screen_.show_failure(message);
  end_run(1);
}

void Run::check_saved_form(std::string_view first_record) {
  switch (saved_form(first_record)) {
    case SavedForm::kText:
      return;
    case SavedForm::kTokenized:
      fail_binary_source();
    case SavedForm::kProtected:
      fail_protected_source();
  }
}

void Run::fail_binary_source() {
  screen_.clear_bottom_row();
  fail(message(text_.messages.binary_source) +
       visible(kv::format(text_.messages.list_hint,
                          list_command(file(0).typed).c_str())));
}

// The interpreter itself does not list a protected program: there is no
// way to its text to point to.
void Run::fail_protected_source() {
  screen_.clear_bottom_row();
  fail(message(text_.messages.protected_source));
}

void Run::fail_to_open(const FileName& name, int error) {
  fail(with_reason(message(text_.messages.cant_open, name.shown), error));
}

// A read error must not pass for the end of the input: the output would
// lack its rest and the run would report success.
void Run::fail_to_read(const FileName& name, int error) {
  fail(with_reason(message(text_.messages.cant_read, name.shown), error));
}

void Run::fail_to_write(const FileName& name, int error) {
  // The printer's spooler that stops reading is a failure to say, and so
  // is a file of a batch, whose line must say how it ended.
  if (error == EPIPE && !is_printer(name) && batch_ == nullptr)
    end_run_by_closed_pipe();
  fail(with_reason(message(text_.messages.cant_write, name.shown), error));
}

void Run::warn(const std::string& message) {
  if (batch_ != nullptr && batch_->take_message(message, false)) return;
  if (console_.screen())
    warnings_.push_back(message);
  else
    console_.error(message);
}

void Run::show_summary(const std::string& summary) {
  if (console_.screen())
    screen_.show_summary(summary);
  else if (!quiet_)
    console_.print("\n" + summary);
}

int Run::finish() {
  screen_.show_times(start_, time_of_day());
  // A quiet run has shown its warnings on standard error already.
  if (!quiet_) screen_.show_closing(text_.closing, warnings_);
  return 0;
}

int run_program(int argc, char** argv, const ProgramText& text,
                const std::function<int(Run&)>& body) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool batch = asks_for_batch_form(args);
  CommandLine line =
      read_command_line(args, text.own_arguments, text.switches);
  // A result that is no program (a report) neither replaces the file nor
  // tells whether the file would change.
  if (!text.result_is_the_program && line.batch() &&
      line.form != Form::kToDirectory)
    line.misused = true;
  const ProcessForm form = {.argument_limit = !batch,
                            .screen = !batch && !line.quiet};
  return run_process(
      argc, argv,
      [&](Console& console, std::vector<std::string>&) {
        answer_request(console, text, line.request);
        if (line.misused) {
          print_usage(console, text);
          return 1;
        }
        if (batch) return run_batch(console, text, line, body);
        Run run(console, text, line.arguments, line.quiet);
        return body(run);
      },
      form);
}

}  // namespace kv
