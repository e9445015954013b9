/*
 * Runs a table of option fields through parse_options and checks the error returned and, for
 * accepted fields, the options set. The expected options come from applying the row's letters to
 * set_option, so both sides of the comparison start from default Options.
 */
#include "plain/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::plain {
namespace {

struct FieldCase {
  // One string for each field. An empty list is valid and sets nothing, while a list holding one
  // empty string is refused.
  std::vector<std::string> fields;
  OptionError error;
  const char* set;  // letters of the options set, when valid
};

Options with(const char* letters) {
  Options options;
  for (const char* c = letters; *c; ++c) set_option(*c, options);
  return options;
}

TEST(OptionField, TableOfFields) {
  // The /T rules look at all fields together, so the order of the letters does not matter. /I/T
  // breaks both rules, and the row expects the clash with /I to be reported, not the absent /C.
  const FieldCase cases[] = {
      {{}, OptionError::kNone, ""},
      {{"/C"}, OptionError::kNone, "C"},
      {{"/c/t"}, OptionError::kNone, "CT"},
      {{"/C/T"}, OptionError::kNone, "CT"},
      {{"/C", "/T"}, OptionError::kNone, "CT"},
      {{"/l", "/C/r", "/T"}, OptionError::kNone, "LCRT"},
      {{"/L/I/C/R"}, OptionError::kNone, "LICR"},
      {{"/L/C/R/T"}, OptionError::kNone, "LCRT"},
      {{"/C/C"}, OptionError::kNone, "C"},
      // Anything but options in a field refuses it.
      {{"C/I"}, OptionError::kInvalid, ""},
      {{"CT"}, OptionError::kInvalid, ""},
      {{"C"}, OptionError::kInvalid, ""},
      {{"-C"}, OptionError::kInvalid, ""},
      {{"--c"}, OptionError::kInvalid, ""},
      {{"XYZ/r"}, OptionError::kInvalid, ""},
      {{""}, OptionError::kInvalid, ""},
      {{"/C", "T"}, OptionError::kInvalid, ""},
      {{"/CT"}, OptionError::kInvalid, ""},
      {{"/"}, OptionError::kInvalid, ""},
      {{"/C/"}, OptionError::kInvalid, ""},
      {{"//C"}, OptionError::kInvalid, ""},
      {{"/X"}, OptionError::kInvalid, ""},
      {{"/C/X"}, OptionError::kInvalid, ""},
      {{"/T"}, OptionError::kTrimWithoutComments, ""},
      {{"/T/L"}, OptionError::kTrimWithoutComments, ""},
      {{"/T", "/L"}, OptionError::kTrimWithoutComments, ""},
      {{"/C/T/I"}, OptionError::kTrimWithIndent, ""},
      {{"/I", "/T", "/C"}, OptionError::kTrimWithIndent, ""},
      {{"/I/T"}, OptionError::kTrimWithIndent, ""},
  };
  for (const FieldCase& c : cases) {
    // An empty list has no fields[0] to show.
    SCOPED_TRACE(c.fields.empty() ? "" : c.fields[0]);
    Options options;
    EXPECT_EQ(parse_options(c.fields, options), c.error);
    if (c.error == OptionError::kNone) {
      EXPECT_EQ(options, with(c.set));
    }
  }
}

}  // namespace
}  // namespace kv::plain
