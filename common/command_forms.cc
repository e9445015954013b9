/*
 * Sorts a program's arguments into a CommandLine in one pass. A first scan for a batch switch
 * before any "--" picks the path: without one, everything but the quiet switches is kept as plain
 * arguments; with one, each argument is tested as a switch, then as the program's own argument,
 * then taken as a file. Errors only set misused and parsing goes on, so the caller has to check
 * that flag.
 */
#include "common/command_forms.h"

#include <sys/stat.h>

#include <algorithm>

namespace kv {

namespace {

constexpr std::string_view kToDirectory = "--to=";
constexpr std::string_view kInPlace = "--in-place";
constexpr std::string_view kBackup = "--backup=";
constexpr std::string_view kCheck = "--check";
constexpr std::string_view kEndOfSwitches = "--";

bool is_quiet(std::string_view arg) { return arg == "-q" || arg == "--quiet"; }

// A bare "--backup" or "--to" does not match, since those prefixes include the "="; in a batch run
// it ends up as an unknown switch.
bool is_batch_switch(std::string_view arg) {
  return arg.starts_with(kToDirectory) || arg == kInPlace ||
         arg.starts_with(kBackup) || arg == kCheck;
}

CommandLine::Request request_of(std::string_view arg) {
  if (arg == "-h" || arg == "--help" || arg == "/?")
    return CommandLine::Request::kHelp;
  if (arg == "--version") return CommandLine::Request::kVersion;
  return CommandLine::Request::kNone;
}

void note_request(CommandLine& line, std::string_view arg) {
  if (line.request == CommandLine::Request::kNone)
    line.request = request_of(arg);
}

// lstat does not follow links, so a dangling symbolic link still counts as a file.
bool names_a_file(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

// The two-name form, as it always was, but for -q and --quiet.
CommandLine two_name_form(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& arg : args) {
    note_request(line, arg);
    if (is_quiet(arg))
      line.quiet = true;
    else
      line.arguments.push_back(arg);
  }
  return line;
}

// A switch of the batch forms; false when it asks for a second form.
bool take_batch_switch(CommandLine& line, std::string_view arg) {
  Form form = line.form;
  if (arg.starts_with(kToDirectory)) {
    const std::string directory(arg.substr(kToDirectory.size()));
    // Repeating the same directory is accepted: "--to=a --to=a" passes, "--to=a --to=b" does not.
    if (directory.empty() ||
        (line.form == Form::kToDirectory && directory != line.directory))
      return false;
    line.directory = directory;
    form = Form::kToDirectory;
  } else if (arg.starts_with(kBackup)) {
    const std::string suffix(arg.substr(kBackup.size()));
    if (suffix.empty() || (line.backup_suffix && suffix != *line.backup_suffix))
      return false;
    line.backup_suffix = suffix;
    // The form stays untouched, so --backup may come before --in-place; whether the two go
    // together is checked once all arguments are read.
    return true;
  } else {
    form = arg == kInPlace ? Form::kInPlace : Form::kCheck;
  }
  if (line.form != Form::kTwoNames && line.form != form) return false;
  line.form = form;
  return true;
}

}  // namespace

bool asks_for_batch_form(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == kEndOfSwitches) return false;
    if (is_batch_switch(arg)) return true;
  }
  return false;
}

CommandLine read_command_line(const std::vector<std::string>& args,
                              const OwnArguments& own,
                              std::span<const char* const> switches) {
  if (!asks_for_batch_form(args)) return two_name_form(args);
  CommandLine line;
  // The program's own arguments lead, up to the first file; one that looks
  // like them behind that point is a slip (`--to=out a.bas /C`), unless a
  // file of that name is there.
  bool own_ended = false;
  bool switches_ended = false;
  for (const std::string& arg : args) {
    if (!switches_ended) {
      // Noting a request does not consume the argument: "--check -h a.bas" gives kHelp and also
      // sets misused, so request has to be looked at first.
      note_request(line, arg);
      if (arg == kEndOfSwitches) {
        switches_ended = own_ended = true;
        continue;
      }
      if (is_quiet(arg)) {
        line.quiet = true;
        continue;
      }
      if (is_batch_switch(arg)) {
        if (!take_batch_switch(line, arg)) line.misused = true;
        continue;
      }
      // Must come before the dash test below, which would mark "--json" as misused.
      if (std::find(switches.begin(), switches.end(), arg) != switches.end()) {
        line.switches.push_back(arg);
        continue;
      }
      if (arg.size() > 1 && arg[0] == '-') {
        line.misused = true;  // a switch of no form: a typing slip
        continue;
      }
      const bool looks_own = own.looks_like != nullptr && own.looks_like(arg);
      // With most = 1, "/C /T a.bas" keeps "/C"; "/T" then counts as a file, and as misuse unless
      // a file of that name exists.
      if (looks_own && !own_ended && line.arguments.size() < own.most) {
        line.arguments.push_back(arg);
        continue;
      }
      own_ended = true;
      if (looks_own && !names_a_file(arg)) line.misused = true;
    }
    line.files.push_back(arg);
  }
  if (line.files.empty() || (line.backup_suffix && line.form != Form::kInPlace))
    line.misused = true;
  return line;
}

}  // namespace kv
