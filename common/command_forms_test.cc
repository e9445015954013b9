#include "common/command_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch.h"

namespace kv {
namespace {

bool looks_like_letters(std::string_view argument) {
  return argument.size() == 2 && argument[0] == '/';
}

// A program whose own arguments are "/" and a letter, any number of them.
const OwnArguments kOptions = {.looks_like = looks_like_letters, .most = 9};
// One of its own, at most.
const OwnArguments kOne = {.looks_like = looks_like_letters, .most = 1};

using Args = std::vector<std::string>;

TEST(CommandForms, TheTwoNameFormKeepsItsArgumentsButQuiet) {
  const struct {
    Args args;
    Args arguments;
    bool quiet;
  } cases[] = {
      {{"IN.BAS", "OUT.BAS", "/C"}, {"IN.BAS", "OUT.BAS", "/C"}, false},
      {{"-q", "IN.BAS", "OUT.BAS"}, {"IN.BAS", "OUT.BAS"}, true},
      {{"IN.BAS", "--quiet", "OUT.BAS"}, {"IN.BAS", "OUT.BAS"}, true},
      // As ever: a name of a dash is a name there, "--" too.
      {{"-x", "--", "OUT.BAS"}, {"-x", "--", "OUT.BAS"}, false},
      {{"-", "-"}, {"-", "-"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line = read_command_line(c.args, kOptions);
    EXPECT_EQ(line.form, Form::kTwoNames);
    EXPECT_FALSE(line.misused);
    EXPECT_EQ(line.arguments, c.arguments);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_TRUE(line.files.empty());
  }
}

TEST(CommandForms, TheBatchFormsTakeOwnArgumentsThenFiles) {
  const struct {
    Args args;
    Form form;
    Args arguments, files;
    std::string directory;
    std::optional<std::string> backup;
  } cases[] = {
      {{"--to=out", "/C", "/T", "a.bas", "b.bas"},
       Form::kToDirectory,
       {"/C", "/T"},
       {"a.bas", "b.bas"},
       "out",
       std::nullopt},
      {{"/C", "a.bas", "--to=out", "-q"},
       Form::kToDirectory,
       {"/C"},
       {"a.bas"},
       "out",
       std::nullopt},
      {{"--in-place", "--backup=~", "a.bas"},
       Form::kInPlace,
       {},
       {"a.bas"},
       "",
       "~"},
      {{"--check", "a.bas", "/abs/path.bas"},
       Form::kCheck,
       {},
       {"a.bas", "/abs/path.bas"},
       "",
       std::nullopt},
      // After "--" every argument is a file, switches and own ones alike.
      {{"--check", "/C", "--", "-q", "/T", "--to=x", "--"},
       Form::kCheck,
       {"/C"},
       {"-q", "/T", "--to=x", "--"},
       "",
       std::nullopt},
      // The same form twice asks for one thing.
      {{"--check", "--check", "a.bas"},
       Form::kCheck,
       {},
       {"a.bas"},
       "",
       std::nullopt},
      // "-" is a name.
      {{"--check", "-"}, Form::kCheck, {}, {"-"}, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_TRUE(asks_for_batch_form(c.args));
    const CommandLine line = read_command_line(c.args, kOptions);
    EXPECT_FALSE(line.misused);
    EXPECT_EQ(line.form, c.form);
    EXPECT_EQ(line.arguments, c.arguments);
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.directory, c.directory);
    EXPECT_EQ(line.backup_suffix, c.backup);
  }
  EXPECT_TRUE(read_command_line({"-q", "--check", "a.bas"}, kOptions).quiet);
}

bool looks_like_settings(std::string_view argument) {
  return argument.ends_with(".opt");
}

TEST(CommandForms, RefusesWhatCannotBeMeant) {
  const Args cases[] = {
      {"--to=out"},                        // no file
      {"--to=out", "--"},                  // no file
      {"--to=", "a.bas"},                  // no directory
      {"--to=a", "--to=b", "x.bas"},       // two directories
      {"--to=out", "--check", "a.bas"},    // two forms
      {"--in-place", "--check", "a.bas"},  // two forms
      {"--check", "--backup=~", "a.bas"},  // a backup of nothing
      {"--backup=~", "a.bas"},             // no form
      {"--in-place", "--backup=", "a.bas"},
      {"--in-place", "--backup=~", "--backup=.bak", "a.bas"},
      {"--check", "--inplace", "a.bas"},  // no such switch
      {"--check", "--backup", ".bak", "a.bas"},
      {"--check", "-Q", "a.bas"},
      {"--check", "a.bas", "/C"},        // options behind the files
      {"--check", "/C", "/T", "a.bas"},  // more than one
  };
  for (const Args& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_TRUE(asks_for_batch_form(args));
    EXPECT_TRUE(read_command_line(args, kOne).misused);
  }
}

// Behind the files, a name that looks like the program's own argument is
// a file when there is one.
TEST(CommandForms, TakesANameLikeAnOwnArgumentBehindTheFilesWhenItIsAFile) {
  test::ScratchDir dir;
  dir.write("x.opt", "");
  const OwnArguments own = {.looks_like = looks_like_settings, .most = 1};
  const CommandLine line =
      read_command_line({"--check", "a.opt", "a.bas", dir.file("x.opt")}, own);
  EXPECT_FALSE(line.misused);
  EXPECT_EQ(line.arguments, Args{"a.opt"});
  EXPECT_EQ(line.files, (Args{"a.bas", dir.file("x.opt")}));
  EXPECT_TRUE(
      read_command_line({"--check", "a.bas", dir.file("y.opt")}, own).misused);
}

// A program's own switches stand anywhere before a "--", in every form.
TEST(CommandForms, TakesTheProgramsOwnSwitches) {
  const char* const json[] = {"--json"};
  const CommandLine batch =
      read_command_line({"--to=out", "a.bas", "--json", "--", "--json"},
                        kOptions, json);
  EXPECT_FALSE(batch.misused);
  EXPECT_EQ(batch.switches, Args{"--json"});
  EXPECT_EQ(batch.files, (Args{"a.bas", "--json"}));
  EXPECT_TRUE(read_command_line({"--to=out", "a.bas", "--json"}, kOptions)
                  .misused);
  // The run over two names takes them out itself.
  EXPECT_EQ(read_command_line({"a.bas", "--json"}, kOptions, json).arguments,
            (Args{"a.bas", "--json"}));
}

TEST(CommandForms, AnswersRequestsBeforeTheEndOfSwitches) {
  using Request = CommandLine::Request;
  const struct {
    Args args;
    Request request;
  } cases[] = {
      {{"IN.BAS", "--help"}, Request::kHelp},
      {{"/?"}, Request::kHelp},
      {{"--version", "-h"}, Request::kVersion},
      {{"--check", "-h", "a.bas"}, Request::kHelp},
      {{"--check", "--", "-h", "--version"}, Request::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(read_command_line(c.args, kOptions).request, c.request);
  }
}

}  // namespace
}  // namespace kv
