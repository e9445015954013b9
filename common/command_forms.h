// The forms a program's command line takes: a run over two names (the
// input and its result, with the program's arguments behind them), or a run
// over many files in one of the batch forms:
//
//   --to=DIR FILE...                each result into DIR, under its file's name
//   --in-place [--backup=SUFFIX] FILE...   each file replaced by its result
//   --check FILE...                 nothing written: which files would change
//
// In the batch forms the program's own arguments (kv-plain's option
// fields, kv-renum's numbers) come before the files, "--" ends them, and
// there is no limit on the arguments.  -q or --quiet goes with every form.
// The switches may stand anywhere before a "--"; after it every argument
// is a file.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class Form { kTwoNames, kToDirectory, kInPlace, kCheck };

// How a program's own arguments look in the batch forms, where nothing but
// their place sets them apart from the files.
struct OwnArguments {
  bool (*looks_like)(std::string_view argument) = nullptr;  // none: no own
  std::size_t most = 0;
};

struct CommandLine {
  Form form = Form::kTwoNames;
  bool quiet = false;
  // -h, --help or /? (the usage), or --version, whichever comes first
  // (before a "--" in the batch forms).
  enum class Request { kNone, kHelp, kVersion };
  Request request = Request::kNone;
  // A batch form asked for in a way that cannot be meant: two forms at
  // once, --backup without --in-place, an empty DIR or SUFFIX, no file, an
  // unknown switch, or an argument that looks like the program's own where
  // none can come (behind the files) and that names no file.
  bool misused = false;
  std::string directory;                     // --to=DIR
  std::optional<std::string> backup_suffix;  // --backup=SUFFIX
  // The two-name form: every argument but -q and --quiet.  The batch
  // forms: the program's own arguments.
  std::vector<std::string> arguments;
  std::vector<std::string> files;  // the batch forms' files, in order
  // The batch forms: the program's own switches given ("--json"), which
  // stand anywhere before a "--".  The two-name form leaves them among its
  // arguments.
  std::vector<std::string> switches;

  bool batch() const { return form != Form::kTwoNames; }
};

// Whether the arguments ask for a batch form: one of its switches before
// any "--".  Cheap, for the process to know before it counts arguments.
bool asks_for_batch_form(const std::vector<std::string>& args);

// `switches`: the program's own switches, which no form takes for a
// slip.
CommandLine read_command_line(const std::vector<std::string>& args,
                              const OwnArguments& own,
                              std::span<const char* const> switches = {});

}  // namespace kv
