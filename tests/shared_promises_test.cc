// What every program of the suite promises alike, checked once for all of
// them: a program joins by adding its row to kPrograms (the build gives the
// test each program's path as KV_<NAME>).  What only one program does is
// tested beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/screen_text.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

// A program, and its own wording of the messages all of them give.  A
// message text is shown after a line end and a bell and ended by a line
// end; "%s" stands for a file name.
struct Program {
  std::string name;  // names the tests of this row
  std::string binary;
  std::string usage;
  std::string too_many;   // more names than the program takes
  std::string same_file;  // output and input named alike
  std::string cant_open, cant_write, cant_read;
  // A program not saved as text, and how to have it listed ("%s": the
  // command).
  std::string binary_source, protected_source, list_hint;
  // A run that succeeds: the input, the arguments after the two names, the
  // output's bytes, and the files the arguments name besides the output.
  std::string sample;
  std::vector<std::string> options;
  std::string sample_output;
  std::vector<std::string> also_written;
  // The program's own arguments in the batch forms (kv-short writes no
  // report there), with which the sample gives the same output; the
  // program leaves that output as it is.
  std::vector<std::string> batch_options;
  // Own arguments that the batch forms refuse once, before any file, as
  // the run over two names refuses them.
  std::vector<std::vector<std::string>> refused_batch_options;
  // How the program refuses a protected program (kProtected).
  std::string protected_refusal;
  // A text that the program, with batch_options, leaves as it is, if it
  // makes any (empty: none).
  std::string settled;
  // Whether the result is the program (and may replace it, or tell
  // whether it would change it): not a report.
  bool result_is_the_program = true;
  // What the run of the sample says before its closing line, if anything.
  std::string summary = "";
  // The title and version of the frame, and a text of the screen drawn
  // before the input is read.
  std::string title, version, before_reading;
  // The name --version gives, and the arguments after the two names that
  // the program refuses (its own checks).
  std::string shown_name;
  std::vector<std::vector<std::string>> refused_options;
  // A report on the input: its result names the input it was made of, as
  // "** INPUT FILE: NAME **", which the sample's output holds as "*".
  bool names_its_input = false;
  // The input alone makes a run, whose result goes to standard output.
  bool runs_with_one_name = false;
  // How the program refuses an empty input (none: it takes it as an empty
  // program).
  std::string empty_input_error = "";
  // Its result is the program rewritten, with the line ends of its input
  // (kv-list's listing of a tokenized program is the interpreter's CR LF,
  // and kv-xref's report has rules of its own, tested beside it).
  bool keeps_line_ends = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Program. Without it a failure would print the parameter as raw bytes instead of its name.
void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

// The usage texts, each in full.
const std::string kPlainUsage =
    "\n               KV-PLAIN version 3.00 - BASIC Un-numbering utility"
    "\n               KV BASIC tools, 2026, free software, MIT licence"
    "\n\nUsage is: kv-plain  [path]infile  [path]outfile  [/c][/i][/l][/r][/t]"
    "\n      or: kv-plain  --to=DIR  [/c][/i][/l][/r][/t]  FILE..."
    "\n      or: kv-plain  --in-place [--backup=SUFFIX]  [/c][/i][/l][/r][/t]  "
    "FILE..."
    "\n      or: kv-plain  --check  [/c][/i][/l][/r][/t]  FILE..."
    "\nwhere [path]infile is the input file, - for standard input,"
    "\n      [path]outfile is the output file, - for standard output,"
    "\n      [/c] will remove COMMENTS in the output file,"
    "\n      [/i] will INDENT lines having removed numbers in the output file,"
    "\n      [/l] will scan for LOWERCASE BASIC verbs (otherwise lowercase "
    "ignored),"
    "\n      [/r] will optimize RETURN statements (starting line number must "
    "be >2),"
    "\n      [/t] will TRIM excess space and optimize what /C couldn't,"
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,"
    "\n      --in-place will replace each FILE by its output; with --backup the"
    "\n                 old FILE is kept under its name followed by SUFFIX,"
    "\n      --check will write nothing, and return 1 if any FILE would change,"
    "\n      -q or --quiet will show no status screen, progress or success "
    "line,"
    "\n      -h or --help will show this text, --version the version."
    "\n\nNOTES: 1) The status screen needs a terminal of at least 80x24."
    "\n       2) Input file MUST be an ASCII file!"
    "\n       3) Separate infile, outfile, and option fields with one or more "
    "spaces."
    "\n       4) /T can only be used when /C specified but not with /I."
    "\n       5) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       6) Disk free space should be 1x input file size, and 2x when /T "
    "is used."
    "\n\nThe full manual: man kv-plain"
    "\n";

const std::string kShortUsage =
    "\n            KV-SHORT version 1.00 - BASIC Variable Renaming utility"
    "\n\nUsage is:   kv-short  [path]infile  [path]outfile  [path]report"
    "\n      or:   kv-short  --to=DIR  FILE..."
    "\n      or:   kv-short  --in-place [--backup=SUFFIX]  FILE..."
    "\n      or:   kv-short  --check  FILE..."
    "\n\nWhere [path]infile is the input file, - for standard input,"
    "\n      [path]outfile is the output file, - for standard output,"
    "\n      [path]report is the report file (optional, not with FILE...),"
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,"
    "\n      --in-place will replace each FILE by its output; with --backup the"
    "\n                 old FILE is kept under its name followed by SUFFIX,"
    "\n      --check will write nothing, and return 1 if any FILE would change,"
    "\n      -q or --quiet will show no status screen, progress or success "
    "line,"
    "\n      -h or --help will show this text, --version the version."
    "\n\nThis program will re-name variables in a BASIC program to produce a "
    "savings"
    "\nin compiler or interpreter workspace."
    "\n\nNOTES: 1) The status screen needs a terminal of at least 80x24."
    "\n       2) Input file MUST be an ASCII file! Line numbers in file are "
    "optional."
    "\n       3) If disk space is low and you want a report, use 'LPT1' for "
    "report."
    "\n       4) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       5) Disk free space should be 1x input file size (with no report)."
    "\n\nThe full manual: man kv-short"
    "\n";

const std::string kTallyUsage =
    "\n            KV-TALLY version 2.00 - BASIC Re-numbering utility pgm."
    "\n\nUsage is:   kv-tally  [path]infile  [path]outfile"
    "\n      or:   kv-tally  --to=DIR  FILE..."
    "\n      or:   kv-tally  --in-place [--backup=SUFFIX]  FILE..."
    "\n      or:   kv-tally  --check  FILE..."
    "\n\nWhere [path]infile is the input file, - for standard input,"
    "\n      [path]outfile is the output file, - for standard output,"
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,"
    "\n      --in-place will replace each FILE by its output; with --backup the"
    "\n                 old FILE is kept under its name followed by SUFFIX,"
    "\n      --check will write nothing, and return 1 if any FILE would change,"
    "\n      -q or --quiet will show no status screen, progress or success "
    "line,"
    "\n      -h or --help will show this text, --version the version."
    "\n\nThis program will re-number a BASIC program that was Un-Numbered by "
    "KV-PLAIN."
    "\n\nNOTES: 1) The status screen needs a terminal of at least 80x24."
    "\n       2) Input file MUST be an ASCII file!"
    "\n       3) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       4) Disk free space should be at approximately 1x input file size "
    "+ 10%"
    "\n\nThe full manual: man kv-tally"
    "\n\n"
    "\n";

const std::string kRenumUsage =
    "\n            KV-RENUM version 1.00 - BASIC Renumbering utility"
    "\n            KV BASIC tools, 2026, free software, MIT licence"
    "\n\nUsage is: kv-renum  [path]infile  [path]outfile  [new[,old[,step]]]"
    "\n      or: kv-renum  --to=DIR  [new[,old[,step]]]  FILE..."
    "\n      or: kv-renum  --in-place [--backup=SUFFIX]  [new[,old[,step]]]  "
    "FILE..."
    "\n      or: kv-renum  --check  [new[,old[,step]]]  FILE..."
    "\n\nWhere [path]infile is the input file, - for standard input,"
    "\n      [path]outfile is the output file, - for standard output,"
    "\n      new  is the first new line number (default 10),"
    "\n      old  is the first line renumbered (default the first line),"
    "\n      step is the step between new numbers (default 10),"
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,"
    "\n      --in-place will replace each FILE by its output; with --backup the"
    "\n                 old FILE is kept under its name followed by SUFFIX,"
    "\n      --check will write nothing, and return 1 if any FILE would change,"
    "\n      -q or --quiet will show no status screen, progress or success "
    "line,"
    "\n      -h or --help will show this text, --version the version."
    "\n\nThis program will renumber a BASIC program and change every GOTO, "
    "GOSUB,"
    "\nTHEN, ELSE, RESTORE, RESUME, RETURN, RUN and ERL number to match. Lines"
    "\nwithout a number are numbered in the same sequence."
    "\n\nNOTES: 1) Input file MUST be an ASCII file!"
    "\n       2) Lines before old keep their numbers; new must be above them."
    "\n       3) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       4) Disk free space should be 1x input file size + 10%"
    "\n\nThe full manual: man kv-renum"
    "\n\n"
    "\n";

const std::string kXrefUsage =
    "\n            KV-XREF version 1.00 - BASIC Cross Reference utility"
    "\n            KV BASIC tools, 2026, free software, MIT licence"
    "\n\nUsage is: kv-xref  [path]infile  [[path]report]  [--json]  [-q]"
    "\n      or: kv-xref  --to=DIR  [--json]  [-q]  FILE..."
    "\n\nWhere [path]infile is the input file, - for standard input,"
    "\n      [path]report is the report file (default: standard output, or -),"
    "\n      --to=DIR writes each FILE's report into DIR under FILE's name,"
    "\n      --json writes the report as one JSON document,"
    "\n      -q (--quiet) shows no screen, no progress and no closing line,"
    "\n      -h (--help) shows this text, --version the version."
    "\n\nThis program lists the lines that GOTO, GOSUB, THEN, ELSE, ON, RESTORE,"
    "\nRESUME, RETURN, RUN, ERL, LIST and DELETE refer to, undefined targets,"
    "\nsubroutines and unreachable lines, where each variable is set and read,"
    "\nthe keywords used and the counts. The input is never changed."
    "\n\nNOTES: 1) Input may be text, numbered or not, or tokenized."
    "\n       2) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n\nThe full manual: man kv-xref"
    "\n\n"
    "\n";

// A text with line feeds as a DOS text: CR LF line ends and the end marker.
std::string dos_text(std::string text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos;
       at = text.find('\n', at + 2))
    text.replace(at, 1, "\r\n");
  return text + '\x1a';
}

const std::string kXrefReport = dos_text(R"(KV-XREF - BASIC Cross Reference.

** INPUT FILE: * **

** 1. LINE REFERENCES: 1 LINES REFERRED TO **

   LINE  REFERRED TO FROM
    100  10 GOSUB

** 2. UNDEFINED TARGETS: 0 **

   None.

** 3. SUBROUTINES AND UNREACHABLE LINES **

   SUBROUTINE  CALLED FROM
          100  10

Possibly unreachable (ON ERROR, CHAIN MERGE and computed jumps may still
reach them):
   None.

** 4. VARIABLES: 1 **

I (single)
   set:   never
   read:  100

What looks wrong:
   Read but never set: I
   Set but never read: none
   Differ only by a type suffix: none
   Both an array and a scalar: none
   One variable where two characters count: none

** 5. KEYWORDS USED: 4 **

   KEYWORD  COUNT  LINES
   END          1  20
   GOSUB        1  10
   PRINT        1  100
   RETURN       1  110

Tied to the machine (screen, sound, memory and ports, files, printer, devices):
   None.

** 6. COUNTS **

   Lines             4
   Statements        4
   Comments          0
   Variables         1
   Jumps             1
   Line references   1
   Undefined targets 0
)");
const std::string kListUsage =
    "\n            KV-LIST version 1.00 - BASIC Tokenized Program Lister"
    "\n            KV BASIC tools, 2026, free software, MIT licence"
    "\n\nUsage is: kv-list  [path]infile  [path]outfile  [/b]"
    "\n      or: kv-list  --to=DIR  [/b]  FILE..."
    "\n      or: kv-list  --in-place [--backup=SUFFIX]  [/b]  FILE..."
    "\n      or: kv-list  --check  [/b]  FILE..."
    "\n\nWhere [path]infile is the input file, - for standard input,"
    "\n      [path]outfile is the output file, - for standard output,"
    "\n      [/b] will SAVE the program in the interpreter's tokenized form,"
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,"
    "\n      --in-place will replace each FILE by its output; with --backup the"
    "\n                 old FILE is kept under its name followed by SUFFIX,"
    "\n      --check will write nothing, and return 1 if any FILE would change,"
    "\n      -q or --quiet will show no status screen, progress or success "
    "line,"
    "\n      -h or --help will show this text, --version the version."
    "\n\nThis program will list a BASIC program saved in the interpreter's "
    "tokenized"
    "\nform as text, as the interpreter's LIST shows it. A program saved as "
    "text"
    "\nis read as the interpreter's LOAD reads it and listed the same way."
    "\n\nNOTES: 1) A protected program cannot be listed."
    "\n       2) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       3) Disk free space should be 2x input file size"
    "\n\nThe full manual: man kv-list"
    "\n\n"
    "\n";

// A program saved in the interpreter's tokenized form: 10 REM counting,
// 20 FOR I=1 TO 3:PRINT I:NEXT, 522 END (whose number's first byte is a
// line feed, which the tests that cut the sample in two look for).
const std::string kListSample = std::string(
    "\xff"
    "\x0f\x10\x0a\x00\x8f counting\x00"
    "\x2c\x10\x14\x00\x82 I\xe7\x12 \xcc \x14:\x91 I:\x83\x00"
    "\x32\x10\x0a\x02\x81\x00"
    "\x00\x00\x1a", 45);

const Program kPrograms[] = {
    {.name = "list",
     .binary = KV_LIST,
     .usage = kListUsage,
     .too_many = "Too many arguments - type 'kv-list --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     // kv-list lists a tokenized program, and refuses a protected one with
     // its own message (list/list_run_test.cc).
     .binary_source = "",
     .protected_source = "",
     .list_hint = "",
     .sample = kListSample,
     .options = {},
     .sample_output = "10 REM counting\r\n20 FOR I=1 TO 3:PRINT I:NEXT\r\n"
                      "522 END\r\n\x1a",
     .also_written = {},
     .batch_options = {},
     .refused_batch_options = {{"/X"}},
     .protected_refusal =
         "ERROR - PROTECTED PROGRAM - A PROGRAM SAVED WITH ,P CANNOT BE LISTED",
     .settled = "",
     .title = "K V - L I S T",
     .version = "1.00",
     .before_reading = "PASS TWO - WRITING LINE:",
     .shown_name = "KV-LIST",
     .refused_options = {{"/X"}},
     .empty_input_error = "ERROR - EMPTY FILE, NO PROGRAM IN IT"},
    {.name = "plain",
     .binary = KV_PLAIN,
     .usage = kPlainUsage,
     .too_many = "ERROR - TOO MANY ARGUMENTS - Type 'kv-plain --help' for info",
     .same_file = "ERROR - INPUT AND OUTPUT FILES MUST HAVE DIFFERENT NAMES",
     .cant_open = "ERROR - CAN'T OPEN %s",
     .cant_write = "ERROR - CAN'T WRITE %s",
     .cant_read = "ERROR - CAN'T READ %s",
     .binary_source =
         "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE",
     .protected_source =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE",
     .list_hint = "TO WRITE IT AS TEXT, TYPE: %s",
     .sample = "10 REM counting\r\n"
               "20 FOR I=1 TO 3: GOSUB 100: NEXT I\r\n"
               "30 END\r\n"
               "100 PRINT I ' show it\r\n"
               "110 RETURN\r\n",
     .options = {"/C"},
     .sample_output = " FOR I=1 TO 3: GOSUB 100: NEXT I\r\n END\r\n"
                      "100 PRINT I \r\n RETURN\r\n\x1a",
     .also_written = {},
     .batch_options = {"/C"},
     .refused_batch_options = {{"/X"}, {"/T"}, {"/C", "/T", "/I"}},
     .protected_refusal =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE",
     .settled = " FOR I=1 TO 3: GOSUB 100: NEXT I\r\n END\r\n"
                "100 PRINT I \r\n RETURN\r\n\x1a",
     .summary = "",
     .title = "K V - P L A I N",
     .version = "3.00",
     .before_reading = "PASS TWO:",
     .shown_name = "KV-PLAIN",
     .refused_options =
         {{"/X"}, {"/T"}, {"/C/T/I"}, {"-C"}, {"C"}, {"/C", "T"}},
     .keeps_line_ends = true},
    {.name = "renum",
     .binary = KV_RENUM,
     .usage = kRenumUsage,
     .too_many = "Too many arguments - type 'kv-renum --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     .binary_source =
         "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!",
     .protected_source =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!",
     .list_hint = "To write it as text, type: %s",
     .sample = "5 GOTO 7\r\nPRINT\r\n\r\n7 GOTO 5\r\n",
     .options = {"100,,5"},
     .sample_output = "100 GOTO 110\r\n105 PRINT\r\n110 GOTO 100\r\n\x1a",
     .also_written = {},
     .batch_options = {"100,,5"},
     .refused_batch_options = {{"10,,0"}, {"99999"}},
     .protected_refusal =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!",
     .settled = "100 GOTO 110\r\n105 PRINT\r\n110 GOTO 100\r\n\x1a",
     .summary = "\nLINES RENUMBERED: 3   REFERENCES CHANGED: 2\n",
     .title = "K V - R E N U M",
     .version = "1.00",
     .before_reading = "PASS TWO - RECORD NUMBER:",
     .shown_name = "KV-RENUM",
     // Numbers that are none, a step of 0, and numbers that would pass the
     // last line, which only the pass over the program finds.
     .refused_options = {{"X"}, {"10,,0"}, {"65529"}},
     .keeps_line_ends = true},
    {.name = "short",
     .binary = KV_SHORT,
     .usage = kShortUsage,
     .too_many = "Too many arguments - type 'kv-short --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     .binary_source =
         "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!",
     .protected_source =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!",
     .list_hint = "To write it as text, type: %s",
     .sample = "10 TOTAL=0\r\n\r\n20 FOR I=1 TO 3:TOTAL=TOTAL+I:NEXT\r\n"
               "30 PRINT TOTAL\r\n",
     .options = {"rep.txt"},
     .sample_output =
         "10 X0=0\r\n20 FOR I=1 TO 3:X0=X0+I:NEXT\r\n30 PRINT X0\r\n\x1a",
     .also_written = {"rep.txt"},
     .batch_options = {},
     .refused_batch_options = {},
     .protected_refusal =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!",
     .settled =
         "10 X0=0\r\n20 FOR I=1 TO 3:X0=X0+I:NEXT\r\n30 PRINT X0\r\n\x1a",
     .summary = "",
     .title = "K V - S H O R T",
     .version = "1.00",
     .before_reading = "PASS TWO - PROCESSING RECORD NUMBER:",
     .shown_name = "KV-SHORT",
     .refused_options = {{"no/such/dir/rep.txt"}},
     .keeps_line_ends = true},
    {.name = "tally",
     .binary = KV_TALLY,
     .usage = kTallyUsage,
     .too_many = "Too many arguments - type 'kv-tally --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     .binary_source =
         "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!",
     .protected_source =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!",
     .list_hint = "To write it as text, type: %s",
     .sample = "10 A\r\nB\r\n\r\nC\r\n20 D\r\n",
     .options = {},
     .sample_output = "10 A\r\n11 B\r\n12 C\r\n20 D\r\n\x1a",
     .also_written = {},
     .batch_options = {},
     .refused_batch_options = {},
     .protected_refusal =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!",
     .settled = "10 A\r\n11 B\r\n12 C\r\n20 D\r\n\x1a",
     .summary = "",
     .title = "K V - T A L L Y",
     .version = "2.00",
     .before_reading = "PROCESSING RECORD NUMBER:",
     .shown_name = "KV-TALLY",
     .refused_options = {{"THIRD.BAS"}},
     .keeps_line_ends = true},
    {.name = "xref",
     .binary = KV_XREF,
     .usage = kXrefUsage,
     .too_many = "Too many arguments - type 'kv-xref --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     // It reads a tokenized program as kv-list lists it.
     .binary_source = "",
     .protected_source = "",
     .list_hint = "",
     .sample = "10 GOSUB 100\r\n20 END\r\n100 PRINT I\r\n110 RETURN\r\n",
     .options = {},
     .sample_output = kXrefReport,
     .also_written = {},
     .batch_options = {},
     .refused_batch_options = {},
     .protected_refusal =
         "ERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!",
     .settled = "",
     .result_is_the_program = false,
     .title = "K V - X R E F",
     .version = "1.00",
     .before_reading = "READING RECORD NUMBER:",
     .shown_name = "KV-XREF",
     .refused_options = {{"THIRD.BAS"}},
     .names_its_input = true,
     .runs_with_one_name = true},
};

// A result as the sample's output holds it: a report's input name as "*".
std::string as_sample(const Program& program, std::string result) {
  if (!program.names_its_input) return result;
  const std::string lead = "** INPUT FILE: ";
  const std::size_t name = result.find(lead);
  if (name == std::string::npos) return result;
  const std::size_t end = result.find(" **", name + lead.size());
  if (end == std::string::npos) return result;
  return result.replace(name + lead.size(), end - name - lead.size(), "*");
}

// The message text with the file name put in.
std::string text_of(const std::string& format, const std::string& name) {
  std::string text = format;
  const std::size_t at = text.find("%s");
  // Messages without "%s" come back unchanged; replace() would throw if it were given npos. Only
  // the first "%s" is filled in.
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// The message as plain mode writes it on standard error, into a pipe: no
// bell, and the system's reason behind a message about a file.
std::string error_output(const std::string& text,
                         const std::string& reason = "") {
  // With a reason the line reads "Can't open SUB: Is a directory"; without one the colon goes too.
  // A line end stands on both sides in either case.
  return "\n" + text + (reason.empty() ? "" : ": " + reason) + "\n";
}

// No row's sample gives this output, so finding it after a run proves that the file was not
// rewritten.
const std::string kOldOutput = "10 PRINT \"OLD\"\r\n\x1a";

class SharedPromises : public ::testing::TestWithParam<Program> {
 protected:
  const Program& program() const { return GetParam(); }
  std::string result(const std::string& bytes) const {
    return as_sample(program(), bytes);
  }

  // The sample's run in plain mode, succeeded: its summary and closing line
  // on standard output.
  RunResult sample_succeeded() const {
    RunResult done = succeeded();
    done.out = program().summary + done.out;
    return done;
  }

  // The two names, then the sample's arguments.
  std::vector<std::string> sample_args(const std::string& input,
                                       const std::string& output) const {
    // The input comes first and the output second, as all the programs expect; the row's own
    // arguments may only follow them.
    std::vector<std::string> args = {input, output};
    args.insert(args.end(), program().options.begin(), program().options.end());
    return args;
  }

  // The directory after a run of the sample with these names: nothing in
  // it but what the user named.
  std::vector<std::string> named_files(const std::string& input,
                                       const std::string& output) const {
    std::vector<std::string> names = program().also_written;
    names.push_back(input);
    names.push_back(output);
    // Sorted to match the order in which the listing is compared. It also means that callers may
    // give the two names in either order.
    std::sort(names.begin(), names.end());
    return names;
  }
};

class SharedScreen : public SharedPromises {};
// What the programs that take programs saved as text alone promise about
// the other forms: all but kv-list, which lists them.
class SharedTextPromises : public SharedPromises {};

TEST_P(SharedPromises, ShowsTheUsageForFewerThanTwoNames) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"?"}, {"IN.BAS"}}) {
    // A report on standard output needs no more than the input's name.
    if (program().runs_with_one_name && args.size() == 1) continue;
    const RunResult r = run(program().binary, args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, program().usage);
    EXPECT_EQ(r.err, "");
  }
}

TEST_P(SharedPromises, OpensNamesExactlyAsTyped) {
  ScratchDir dir;
  dir.write("prog.bas", program().sample);
  const RunResult r =
      run(program().binary, sample_args("prog.bas", "out.bas"), dir.path());
  EXPECT_EQ(r, sample_succeeded());
  EXPECT_EQ(result(dir.read("out.bas")), program().sample_output);
  EXPECT_EQ(dir.read("prog.bas"), program().sample);
  EXPECT_EQ(dir.list(), named_files("out.bas", "prog.bas"));
}

TEST_P(SharedPromises, RefusesOneFileTwiceAndNamesItCannotOpen) {
  ScratchDir dir;
  dir.write("A.BAS", program().sample);
  ASSERT_EQ(::link(dir.file("A.BAS").c_str(), dir.file("HARD.BAS").c_str()), 0);
  ASSERT_EQ(::symlink("A.BAS", dir.file("SOFT.BAS").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("SUB").c_str(), 0755), 0);
  const Program& p = program();
  const struct {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"A.BAS", "A.BAS"}, p.same_file},
      {{"A.BAS", "./A.BAS"}, p.same_file},
      {{"A.BAS", "SUB/../A.BAS"}, p.same_file},
      {{"A.BAS", "HARD.BAS"}, p.same_file},
      {{"A.BAS", "SOFT.BAS"}, p.same_file},
      {{"missing.bas", "B.BAS"},
       error_output(text_of(p.cant_open, "missing.bas"),
                    "No such file or directory")},
      {{"a.bas", "B.BAS"},
       error_output(text_of(p.cant_open, "a.bas"),
                    "No such file or directory")},
      {{"SUB", "B.BAS"},
       error_output(text_of(p.cant_open, "SUB"), "Is a directory")},
      {{"A.BAS", "no/such/dir.bas"},
       error_output(text_of(p.cant_open, "no/such/dir.bas"),
                    "No such file or directory")},
      {{"A.BAS", "SUB"},
       error_output(text_of(p.cant_open, "SUB"), "Is a directory")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const std::string message =
        c.text.starts_with("\n") ? c.text : error_output(c.text);
    EXPECT_EQ(run(p.binary, c.args, dir.path()), refused(message));
  }
  EXPECT_EQ(dir.list(),
            (std::vector<std::string>{"A.BAS", "HARD.BAS", "SOFT.BAS", "SUB"}));
  EXPECT_EQ(dir.read("A.BAS"), p.sample);
}

// A failed write or read must not pass for success with a short output.
struct IoFailure {
  const char* what;
  // The complete argument list; the sample's own options are not added.
  std::vector<std::string> args;
  // A pointer to the member that holds the wording, since each program words the message in its
  // own way. The tests read it as program().*format.
  std::string Program::*format;
  // The name as the message gives it, in capitals, whereas `args` has it as the system needs it.
  std::string shown_name;
  std::string reason;
};

const IoFailure kIoFailures[] = {
    {"full disk",
     {"IN.BAS", "/dev/full"},
     &Program::cant_write,
     "/dev/full",
     "No space left on device"},
    // Reading a process's own memory from address 0 fails with EIO.
    {"read error",
     {"/proc/self/mem", "OUT.BAS"},
     &Program::cant_read,
     "/proc/self/mem",
     "Input/output error"},
};

TEST_P(SharedPromises, ReportsAFullDiskOrAReadErrorInsteadOfSuccess) {
  for (const IoFailure& failure : kIoFailures) {
    SCOPED_TRACE(failure.what);
    ScratchDir dir;
    dir.write("IN.BAS", program().sample);
    EXPECT_EQ(run(program().binary, failure.args, dir.path()),
              refused(error_output(
                  text_of(program().*failure.format, failure.shown_name),
                  failure.reason)));
    // In the read error case this is the output the user named; it must not be left there empty or
    // cut short.
    EXPECT_FALSE(dir.exists("OUT.BAS"));
    EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
  }
}

TEST_P(SharedPromises, TakesThirtyArgumentsButNotThirtyOne) {
  ScratchDir dir;
  std::vector<std::string> args = {"A.BAS", "B.BAS"};
  // Fills the list up from 2 to 30 arguments with 28 copies of the same name.
  args.resize(30, "X.BAS");
  // Thirty arguments still get the program's own wording. None of the files exists, so the count
  // must be judged before anything is opened.
  EXPECT_EQ(run(program().binary, args, dir.path()),
            refused(error_output(program().too_many)));
  args.push_back("X.BAS");
  // One argument more, and all programs answer alike: exit code 130 and a fixed text instead of
  // the row's `too_many`.
  EXPECT_EQ(run(program().binary, args, dir.path()),
            (RunResult{130, "", "\nTOO MANY ARGS\n"}));
  EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

TEST_P(SharedPromises, WritesNoEscapeByteIntoAPipe) {
  ScratchDir dir;
  dir.write("IN.BAS", program().sample);
  // One run for each way to end: success, one file named twice, the usage text, an input that
  // cannot be opened, and a write that fails midway.
  for (const std::vector<std::string>& args : {sample_args("IN.BAS", "OUT.BAS"),
                                               {"IN.BAS", "IN.BAS"},
                                               {},
                                               {"MISSING.BAS", "OUT.BAS"},
                                               {"IN.BAS", "/dev/full"}}) {
    // TERM names a capable terminal, so the pipe is the only reason left for a program to hold
    // back its escape sequences.
    const RunResult r = run(program().binary, args, dir.path(), {"TERM=xterm"});
    EXPECT_EQ((r.out + r.err).find('\x1b'), std::string::npos)
        << ::testing::PrintToString(args);
  }
}

TEST_P(SharedPromises, ReadsAnInputThatCanBeReadOnlyOnce) {
  ScratchDir dir;
  PipeInput input(dir.file("IN.BAS"), program().sample, false);
  const RunResult r =
      run(program().binary, sample_args("IN.BAS", "OUT.BAS"), dir.path());
  EXPECT_TRUE(input.delivered());
  EXPECT_EQ(r, sample_succeeded());
  EXPECT_EQ(result(dir.read("OUT.BAS")), program().sample_output);
}

TEST_P(SharedPromises, AnswersHelpAndVersionRequests) {
  for (const char* request : {"-h", "--help", "/?"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(run(program().binary, {request}),
              (RunResult{0, program().usage, ""}));
  }
  EXPECT_EQ(run(program().binary, {"IN.BAS", "OUT.BAS", "--help"}).exit_code,
            0);
}

// A program has one version: the first line of its usage text shows it,
// the status frame (ShowsTheFrameTheNamesAndTheTimes) and --version, below
// the command's name and the suite's version, and above the licence.
TEST_P(SharedPromises, ShowsOneVersionInItsUsageAndForVersionRequests) {
  const std::string usage = run(program().binary, {"--help"}).out;
  const std::regex title("\n +" + program().shown_name +
                         " version ([^ ]+) - [^\n]+\n");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(usage, found, title,
                                std::regex_constants::match_continuous))
      << usage;
  EXPECT_EQ(found[1], program().version);
  EXPECT_EQ(run(program().binary, {"--version"}),
            (RunResult{0,
                       "kv-" + program().name + " (KV BASIC tools) " +
                           KV_VERSION + "\n" + program().shown_name +
                           " version " + found[1].str() +
                           "\nMIT licence: free software, free to change and "
                           "redistribute; NO WARRANTY.\n",
                       ""}));
}

// Each usage text ends by saying where the manual is.
TEST_P(SharedPromises, EndsItsUsageWithWhereTheManualIs) {
  const std::string usage = run(program().binary, {"--help"}).out;
  const std::string manual = "\nThe full manual: man kv-" + program().name;
  const std::size_t at = usage.rfind(manual);
  ASSERT_NE(at, std::string::npos) << usage;
  EXPECT_EQ(usage.find_first_not_of('\n', at + manual.size()),
            std::string::npos)
      << usage;
  for (const char* untrue : {"DOS", "ANSI.SYS", "RAM", "[d:]"})
    EXPECT_EQ(usage.find(untrue), std::string::npos) << untrue;
}

// Whatever refuses a run, before or during its passes, changes no file and
// leaves none behind.
TEST_P(SharedPromises, ARefusedOrFailedRunLeavesTheOutputAsItWas) {
  struct Case {
    std::string what;
    std::string input;
    std::vector<std::string> options;
  };
  std::vector<Case> cases = {
      {"a tokenized input", "\xFF\x12\x34", program().options},
      {"a protected input", "\xFE\x12\x34", program().options},
      {"a missing input", "", program().options},
  };
  for (const std::vector<std::string>& options : program().refused_options)
    cases.push_back({"refused: " + options[0], program().sample, options});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    if (c.what != "a missing input") dir.write("IN.BAS", c.input);
    dir.write("OUT.BAS", kOldOutput);
    std::vector<std::string> args = {"IN.BAS", "OUT.BAS"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(run(program().binary, args, dir.path()).exit_code, 1);
    EXPECT_EQ(dir.read("OUT.BAS"), kOldOutput);
    EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
  }
}

// A result that is a link keeps being one: the file it names takes the
// text, or the error (a full disk) when there is no room for it.
TEST_P(SharedPromises, WritesThroughALinkAndKeepsIt) {
  ScratchDir dir;
  dir.write("IN.BAS", program().sample);
  dir.write("REAL.BAS", kOldOutput);
  ASSERT_EQ(::chmod(dir.file("REAL.BAS").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("REAL.BAS", dir.file("OUT.BAS").c_str()), 0);
  EXPECT_EQ(run(program().binary, sample_args("IN.BAS", "OUT.BAS"), dir.path()),
            sample_succeeded());
  EXPECT_EQ(result(dir.read("REAL.BAS")), program().sample_output);
  struct stat st;
  ASSERT_EQ(::lstat(dir.file("OUT.BAS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(dir.file("REAL.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  ScratchDir full;
  full.write("IN.BAS", program().sample);
  ASSERT_EQ(::symlink("/dev/full", full.file("OUT.BAS").c_str()), 0);
  EXPECT_EQ(run(program().binary, sample_args("IN.BAS", "OUT.BAS"), full.path())
                .exit_code,
            1);
  ASSERT_EQ(::lstat(full.file("OUT.BAS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(full.temporary_files(), std::vector<std::string>{});
}

// A program saved in the interpreter's own forms is refused before
// anything is written; a tokenized one with the command that lists it.
TEST_P(SharedTextPromises, RefusesAProgramNotSavedAsText) {
  const Program& p = program();
  const struct {
    const char* what;
    std::string input;
    std::string err;
  } cases[] = {
      {"tokenized", "\xFF\x12\x34\r\n",
       "\n" + p.binary_source + "\n" +
           text_of(p.list_hint, "kv-list prog.bas prog.txt") + "\n"},
      {"protected", "\xFE\x12\x34\r\n", error_output(p.protected_source)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("prog.bas", c.input);
    EXPECT_EQ(run(p.binary, sample_args("prog.bas", "out.bas"), dir.path()),
              refused(c.err));
    EXPECT_EQ(dir.list(), std::vector<std::string>{"prog.bas"});
  }
}

// The command suggested takes the name as typed, in the shell's quotes
// where it needs them, and a name for the text in the name's letter case.
TEST_P(SharedTextPromises, SuggestsATextNameBesideTheTokenizedOne) {
  const struct {
    std::string typed;
    std::string command;
  } cases[] = {
      {"PROG.BAS", "kv-list PROG.BAS PROG.TXT"},
      {"old.disk/Game", "kv-list old.disk/Game old.disk/Game.txt"},
      {"notes.txt", "kv-list notes.txt notes.txt.txt"},
      {"my game.bas", "kv-list 'my game.bas' 'my game.txt'"},
      {"it's.bas", "kv-list 'it'\\''s.bas' 'it'\\''s.txt'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.file("old.disk").c_str(), 0755), 0);
    dir.write(c.typed, "\xFF\x12\x34");
    const RunResult r =
        run(program().binary, sample_args(c.typed, "out.bas"), dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(
        r.err.ends_with("\n" + text_of(program().list_hint, c.command) + "\n"))
        << r.err;
  }
}

// Standard input or output that is the very file another name leads to
// would have the run read its own result back without end, or replace its
// input: refused before anything is written, as two names of one file are.
TEST_P(SharedPromises, RefusesStandardStreamsThatAreTheInputOrAResult) {
  const Program& p = program();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input_file, output_file;  // empty: a pipe
  };
  std::vector<Case> cases = {
      {"standard output appends to the input", sample_args("IN.BAS", "-"), "",
       "IN.BAS"},
      {"standard input is the output", sample_args("-", "OUT.BAS"), "OUT.BAS",
       ""},
      {"standard input and output are one file", sample_args("-", "-"),
       "IN.BAS", "IN.BAS"},
      {"standard output appends to the input through /dev/stdout",
       sample_args("IN.BAS", "/dev/stdout"), "", "IN.BAS"},
  };
  for (const std::string& also : p.also_written)
    cases.push_back({"standard input is another result",
                     sample_args("-", "OUT.BAS"), also, ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("IN.BAS", p.sample);
    dir.write("OUT.BAS", kOldOutput);
    for (const std::string& also : p.also_written) dir.write(also, kOldOutput);
    const std::vector<std::string> before = dir.list();
    Streams streams;
    if (!c.input_file.empty())
      streams.input = ::open(dir.file(c.input_file).c_str(), O_RDONLY);
    if (!c.output_file.empty())
      streams.output =
          ::open(dir.file(c.output_file).c_str(), O_WRONLY | O_APPEND);
    const RunResult r = run_with_streams(p.binary, c.args, dir.path(), streams);
    for (int fd : {streams.input, streams.output})
      if (fd >= 0) ::close(fd);
    EXPECT_EQ(r, refused(error_output(p.same_file)));
    EXPECT_EQ(dir.read("IN.BAS"), p.sample);
    EXPECT_EQ(dir.read("OUT.BAS"), kOldOutput);
    for (const std::string& also : p.also_written)
      EXPECT_EQ(dir.read(also), kOldOutput);
    EXPECT_EQ(dir.list(), before);
  }
  // A device may well be both (it holds no program, which kv-list
  // refuses).  The run's other results, kv-short's report, go into a
  // directory of its own, not the tests' own.
  ScratchDir dir;
  const int null = ::open("/dev/null", O_RDWR);
  const RunResult from_null =
      run_with_streams(p.binary, sample_args("-", "-"), dir.path(),
                       {.input = null, .output = null});
  if (p.empty_input_error.empty())
    EXPECT_EQ(from_null.exit_code, 0);
  else
    EXPECT_EQ(from_null, refused(error_output(p.empty_input_error)));
  ::close(null);
  EXPECT_EQ(dir.list(), from_null.exit_code == 0 ? p.also_written
                                                 : std::vector<std::string>{});
}

// A link to an open descriptor names a file that the shell has opened
// already: the result goes into that descriptor, behind what it holds, as
// for "-", and the messages go to standard error.
TEST_P(SharedPromises, WritesALinkToADescriptorIntoTheDescriptor) {
  for (const std::string name :
       {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.write("IN.BAS", program().sample);
    dir.write("LOG.TXT", "earlier\r\n");
    struct stat before;
    ASSERT_EQ(::stat(dir.file("LOG.TXT").c_str(), &before), 0);
    const int log = ::open(dir.file("LOG.TXT").c_str(), O_WRONLY | O_APPEND);
    const RunResult r =
        run_with_streams(program().binary, sample_args("IN.BAS", name),
                         dir.path(), {.output = log});
    ::close(log);
    EXPECT_EQ(r, (RunResult{0, "",
                            program().summary + "\nNO ERRORS DETECTED\n"}));
    EXPECT_EQ(result(dir.read("LOG.TXT")),
              "earlier\r\n" + program().sample_output);
    struct stat after;
    ASSERT_EQ(::stat(dir.file("LOG.TXT").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.list(), named_files("IN.BAS", "LOG.TXT"));
  }
}

// The arguments of the sample run with `result` in the place of the output
// (and of every other result, each in turn).
std::vector<std::vector<std::string>> args_with_each_result(
    const std::vector<std::string>& sample, const std::string& result,
    const std::vector<std::string>& also_written) {
  std::vector<std::vector<std::string>> each = {sample};
  each[0][1] = result;
  for (const std::string& also : also_written) {
    std::vector<std::string> args = sample;
    std::replace(args.begin() + 2, args.end(), also, result);
    each.push_back(args);
  }
  return each;
}

// As the shell's > would: a result that this user may not write is refused
// and left as it was, though its directory would let a rename replace it.
TEST_P(SharedPromises, RefusesAResultThisUserMayNotWrite) {
  const Program& p = program();
  for (const std::string name : {"RO.BAS", "LINK.BAS"}) {
    for (const std::vector<std::string>& args : args_with_each_result(
             sample_args("IN.BAS", "OUT.BAS"), name, p.also_written)) {
      SCOPED_TRACE(::testing::PrintToString(args));
      ScratchDir dir;
      ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
      dir.write("IN.BAS", p.sample);
      dir.write("RO.BAS", kOldOutput);
      ASSERT_EQ(::chmod(dir.file("RO.BAS").c_str(), 0444), 0);
      ASSERT_EQ(::symlink("RO.BAS", dir.file("LINK.BAS").c_str()), 0);
      EXPECT_EQ(run_as_ordinary_user(p.binary, args, dir.path()),
                refused(error_output(text_of(p.cant_open, name),
                                     "Permission denied")));
      EXPECT_EQ(dir.read("RO.BAS"), kOldOutput);
      EXPECT_EQ(dir.list(),
                (std::vector<std::string>{"IN.BAS", "LINK.BAS", "RO.BAS"}));
    }
  }
}

// The superuser may write every file, as with the shell's >: a read-only
// result takes the new text and keeps its permissions.
TEST_P(SharedPromises, TheSuperuserWritesAReadOnlyResult) {
  if (::geteuid() != 0) GTEST_SKIP() << "not run as the superuser";
  ScratchDir dir;
  dir.write("IN.BAS", program().sample);
  dir.write("RO.BAS", kOldOutput);
  ASSERT_EQ(::chmod(dir.file("RO.BAS").c_str(), 0444), 0);
  EXPECT_EQ(run(program().binary, sample_args("IN.BAS", "RO.BAS"), dir.path()),
            sample_succeeded());
  EXPECT_EQ(result(dir.read("RO.BAS")), program().sample_output);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("RO.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// A rename would give the name a file of its own and leave the other links
// with the old text: the complete result is written into the file itself.
TEST_P(SharedPromises, KeepsEveryLinkOfAResult) {
  ScratchDir dir;
  dir.write("IN.BAS", program().sample);
  dir.write("H1.BAS", kOldOutput + std::string(5000, 'x'));
  ASSERT_EQ(::link(dir.file("H1.BAS").c_str(), dir.file("H2.BAS").c_str()), 0);
  struct stat before;
  ASSERT_EQ(::stat(dir.file("H1.BAS").c_str(), &before), 0);
  EXPECT_EQ(run(program().binary, sample_args("IN.BAS", "H2.BAS"), dir.path()),
            sample_succeeded());
  EXPECT_EQ(result(dir.read("H1.BAS")), program().sample_output);
  struct stat after;
  ASSERT_EQ(::stat(dir.file("H2.BAS").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  std::vector<std::string> names = named_files("IN.BAS", "H2.BAS");
  names.push_back("H1.BAS");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir.list(), names);
}

// A result that this user may write in a directory that this user may not
// write in: made apart, then written into the file.
TEST_P(SharedPromises, WritesAResultInADirectoryNotItsOwn) {
  const Program& p = program();
  ScratchDir dir;
  dir.write("IN.BAS", p.sample);
  std::vector<std::string> results = p.also_written;
  results.push_back("OUT.BAS");
  for (const std::string& result : results) {
    dir.write(result, kOldOutput);
    ASSERT_EQ(::chmod(dir.file(result).c_str(), 0666), 0);
  }
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const RunResult r = run_as_ordinary_user(
      p.binary, sample_args("IN.BAS", "OUT.BAS"), dir.path());
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  EXPECT_EQ(r, sample_succeeded());
  EXPECT_EQ(result(dir.read("OUT.BAS")), p.sample_output);
  ScratchDir usual;
  usual.write("IN.BAS", p.sample);
  ASSERT_EQ(run(p.binary, sample_args("IN.BAS", "OUT.BAS"), usual.path()),
            sample_succeeded());
  for (const std::string& also : p.also_written)
    EXPECT_EQ(dir.read(also), usual.read(also)) << also;
  EXPECT_EQ(dir.list(), named_files("IN.BAS", "OUT.BAS"));
}

// Someone else's file that this user may write keeps its owner: a rename
// would hand it to this user (and in a directory with the sticky bit, as
// /tmp has, is not allowed at all).
TEST_P(SharedPromises, KeepsTheOwnerOfSomeoneElsesResult) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only the superuser makes files of another user";
  for (const mode_t directory_mode : {0777, 01777}) {
    SCOPED_TRACE(directory_mode);
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), directory_mode), 0);
    dir.write("IN.BAS", program().sample);
    dir.write("OUT.BAS", kOldOutput);
    ASSERT_EQ(::chmod(dir.file("OUT.BAS").c_str(), 0666), 0);
    EXPECT_EQ(
        run_as_ordinary_user(program().binary, sample_args("IN.BAS", "OUT.BAS"),
                             dir.path()),
        sample_succeeded());
    EXPECT_EQ(result(dir.read("OUT.BAS")), program().sample_output);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("OUT.BAS").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
  }
}

// The bytes of every result of the sample run, old or new: each is one or
// the other, and all are the same one.
std::map<std::string, std::string> results_in(
    const ScratchDir& dir, const std::vector<std::string>& names) {
  std::map<std::string, std::string> bytes;
  for (const std::string& name : names) bytes[name] = dir.read(name);
  return bytes;
}

// An interrupt at any moment of a run, from its very start to its end,
// leaves the results all as they were or all complete, and no temporary
// file behind.
TEST_P(SharedPromises, AnInterruptAtAnyMomentLeavesAllResultsOldOrAllNew) {
  const Program& p = program();
  std::vector<std::string> results = p.also_written;
  results.push_back("OUT.BAS");
  std::map<std::string, std::string> old_results, new_results;
  {
    ScratchDir dir;
    dir.write("IN.BAS", p.sample);
    ASSERT_EQ(run(p.binary, sample_args("IN.BAS", "OUT.BAS"), dir.path()),
              sample_succeeded());
    new_results = results_in(dir, results);
  }
  for (const std::string& result : results) old_results[result] = kOldOutput;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int step = 0; step < 150; ++step) {
    const int signal = signals[step % 3];
    const auto delay = std::chrono::microseconds(step * 20);
    ScratchDir dir;
    dir.write("IN.BAS", p.sample);
    for (const std::string& result : results) dir.write(result, kOldOutput);
    const RunResult r = run_and_signal(
        p.binary, sample_args("IN.BAS", "OUT.BAS"), dir.path(), signal, delay);
    SCOPED_TRACE("signal " + std::to_string(signal) + " after " +
                 std::to_string(delay.count()) + " us: exit code " +
                 std::to_string(r.exit_code));
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 128 + signal);
    const std::map<std::string, std::string> found = results_in(dir, results);
    EXPECT_TRUE(found == old_results || found == new_results)
        << ::testing::PrintToString(found);
    EXPECT_EQ(dir.list(), named_files("IN.BAS", "OUT.BAS"));
  }
}

TEST_P(SharedPromises, ReadsStandardInputAndWritesStandardOutputForADash) {
  ScratchDir dir;
  std::vector<std::string> args = sample_args("-", "-");
  RunResult r = run(program().binary, args, dir.path(), {}, program().sample);
  r.out = result(r.out);
  EXPECT_EQ(r, (RunResult{0, program().sample_output,
                          program().summary + "\nNO ERRORS DETECTED\n"}));
  EXPECT_EQ(run(program().binary, sample_args("-", "OUT.BAS"), dir.path(), {},
                program().sample),
            sample_succeeded());
  EXPECT_EQ(result(dir.read("OUT.BAS")), program().sample_output);
}

TEST_P(SharedPromises, KeepsAByteOrderMarkInFrontOfTheResult) {
  ScratchDir dir;
  dir.write("IN.BAS", "\xEF\xBB\xBF" + program().sample);
  EXPECT_EQ(run(program().binary, sample_args("IN.BAS", "OUT.BAS"), dir.path()),
            sample_succeeded());
  EXPECT_EQ(result(dir.read("OUT.BAS")),
            "\xEF\xBB\xBF" + program().sample_output);
}

// The batch forms: each file's result, its line on standard error, and
// the summary.
class SharedBatch : public SharedPromises {
 protected:
  // The switches, the program's own arguments, then the files.
  std::vector<std::string> batch_args(
      std::vector<std::string> switches,
      const std::vector<std::string>& files) const {
    switches.insert(switches.end(), program().batch_options.begin(),
                    program().batch_options.end());
    switches.insert(switches.end(), files.begin(), files.end());
    return switches;
  }
};

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file's line in a batch run's report.
std::string line_of(const std::string& name, const std::string& text) {
  return name + ": " + text + "\n";
}

std::string summary_of(std::size_t changed, std::size_t unchanged,
                       std::size_t failed) {
  return "FILES CHANGED: " + std::to_string(changed) +
         "   UNCHANGED: " + std::to_string(unchanged) +
         "   FAILED: " + std::to_string(failed) + "\n";
}

const std::string kProtected = "\xFE\x12\x34";

TEST_P(SharedBatch, WritesEachResultIntoTheDirectoryPastAFailure) {
  const Program& p = program();
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("old").c_str(), 0755), 0);
  dir.write("a.bas", p.sample);
  dir.write("bad.bas", kProtected);
  dir.write("old/c.bas", p.sample);
  dir.write("out/c.bas", kOldOutput);  // replaced
  std::vector<std::string> files = {"a.bas", "bad.bas", "old/c.bas"};
  std::string err = line_of("a.bas", "NO ERRORS DETECTED") +
                    line_of("bad.bas", p.protected_refusal) +
                    line_of("old/c.bas", "NO ERRORS DETECTED");
  const bool settles = !p.settled.empty();
  if (settles) {
    dir.write("settled.bas", p.settled);
    files.push_back("settled.bas");
    err += line_of("settled.bas", "NO ERRORS DETECTED");
  }
  EXPECT_EQ(run(p.binary, batch_args({"--to=out"}, files), dir.path()),
            (RunResult{1, "", err + summary_of(2, settles ? 1 : 0, 1)}));
  EXPECT_EQ(result(dir.read("out/a.bas")), p.sample_output);
  EXPECT_EQ(result(dir.read("out/c.bas")), p.sample_output);
  if (settles) {
    EXPECT_EQ(dir.read("out/settled.bas"), p.settled);
  }
  EXPECT_FALSE(dir.exists("out/bad.bas"));
  EXPECT_EQ(dir.read("a.bas"), p.sample);
  EXPECT_EQ(dir.read("old/c.bas"), p.sample);
  std::vector<std::string> names = {"a.bas", "bad.bas", "old", "out"};
  if (settles) names.push_back("settled.bas");
  EXPECT_EQ(dir.list(), names);
  EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
}

// Quiet: only what went wrong is said, and the exit code.
TEST_P(SharedBatch, SaysOnlyWhatWentWrongWhenQuiet) {
  const Program& p = program();
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  dir.write("a.bas", p.sample);
  dir.write("bad.bas", kProtected);
  for (const std::string quiet : {"-q", "--quiet"}) {
    EXPECT_EQ(run(p.binary, batch_args({quiet, "--to=out"}, {"a.bas"}),
                  dir.path()),
              (RunResult{0, "", ""}));
    EXPECT_EQ(
        run(p.binary, batch_args({"--to=out", quiet}, {"bad.bas", "a.bas"}),
            dir.path()),
        (RunResult{1, "", line_of("bad.bas", p.protected_refusal)}));
  }
  EXPECT_EQ(result(dir.read("out/a.bas")), p.sample_output);
  // The run over two names, too: no closing line, the messages as ever.
  std::vector<std::string> args = sample_args("a.bas", "b.bas");
  args.insert(args.begin(), "-q");
  EXPECT_EQ(run(p.binary, args, dir.path()), (RunResult{0, "", ""}));
  EXPECT_EQ(result(dir.read("b.bas")), p.sample_output);
  args = sample_args("bad.bas", "c.bas");
  args.insert(args.begin() + 1, "--quiet");
  EXPECT_EQ(run(p.binary, args, dir.path()),
            refused(error_output(p.protected_refusal)));
}

TEST_P(SharedBatch, ReplacesEachFileInPlaceAndKeepsTheOldOneAsItsBackup) {
  const Program& p = program();
  if (!p.result_is_the_program) GTEST_SKIP() << "its result is a report";
  ScratchDir dir;
  dir.write("a.bas", p.sample);
  ASSERT_EQ(::chmod(dir.file("a.bas").c_str(), 0640), 0);
  dir.write("b.bas", p.sample);
  dir.write("b.bas.orig", kOldOutput);  // an old backup, replaced
  std::vector<std::string> files = {"a.bas", "b.bas"};
  std::string err = line_of("a.bas", "NO ERRORS DETECTED") +
                    line_of("b.bas", "NO ERRORS DETECTED");
  const bool settles = !p.settled.empty();
  struct stat before;
  if (settles) {
    dir.write("settled.bas", p.settled);
    ASSERT_EQ(::stat(dir.file("settled.bas").c_str(), &before), 0);
    files.push_back("settled.bas");
    err += line_of("settled.bas", "NO ERRORS DETECTED");
  }
  EXPECT_EQ(
      run(p.binary, batch_args({"--in-place", "--backup=.orig"}, files),
          dir.path()),
      (RunResult{0, "", err + summary_of(2, settles ? 1 : 0, 0)}));
  EXPECT_EQ(dir.read("a.bas"), p.sample_output);
  EXPECT_EQ(dir.read("a.bas.orig"), p.sample);
  EXPECT_EQ(dir.read("b.bas.orig"), p.sample);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("a.bas").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::stat(dir.file("a.bas.orig").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::vector<std::string> names = {"a.bas", "a.bas.orig", "b.bas",
                                    "b.bas.orig"};
  if (settles) {
    // A file that its result leaves as it is stays untouched, with no
    // backup.
    ASSERT_EQ(::stat(dir.file("settled.bas").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino);
    names.push_back("settled.bas");
  }
  EXPECT_EQ(dir.list(), names);
  // Without --backup no backup is made.
  dir.write("c.bas", p.sample);
  EXPECT_EQ(run(p.binary, batch_args({"--in-place", "-q"}, {"c.bas"}),
                dir.path()),
            (RunResult{0, "", ""}));
  EXPECT_EQ(dir.read("c.bas"), p.sample_output);
  EXPECT_FALSE(dir.exists("c.bas.orig"));
}

// A file with more links keeps them: its new text is written into it, and
// its backup is a copy of the old one.
TEST_P(SharedBatch, KeepsEveryLinkOfAFileReplacedInPlace) {
  const Program& p = program();
  if (!p.result_is_the_program) GTEST_SKIP() << "its result is a report";
  ScratchDir dir;
  dir.write("H1.BAS", p.sample);
  ASSERT_EQ(::link(dir.file("H1.BAS").c_str(), dir.file("H2.BAS").c_str()), 0);
  struct stat before;
  ASSERT_EQ(::stat(dir.file("H1.BAS").c_str(), &before), 0);
  EXPECT_EQ(run(p.binary, batch_args({"--in-place", "--backup=~", "-q"},
                                     {"H1.BAS"}),
                dir.path()),
            (RunResult{0, "", ""}));
  EXPECT_EQ(dir.read("H2.BAS"), p.sample_output);
  EXPECT_EQ(dir.read("H1.BAS~"), p.sample);
  struct stat after;
  ASSERT_EQ(::stat(dir.file("H1.BAS").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(dir.list(),
            (std::vector<std::string>{"H1.BAS", "H1.BAS~", "H2.BAS"}));
}

// A report replaces no file and tells no change: those forms show the
// usage.
TEST_P(SharedBatch, TakesOnlyTheDirectoryFormForAReport) {
  const Program& p = program();
  if (p.result_is_the_program) GTEST_SKIP() << "its result is the program";
  ScratchDir dir;
  dir.write("a.bas", p.sample);
  for (const std::string form : {"--in-place", "--check"})
    EXPECT_EQ(run(p.binary, {form, "a.bas"}, dir.path()),
              (RunResult{1, p.usage, ""}))
        << form;
  EXPECT_EQ(dir.list(), std::vector<std::string>{"a.bas"});
}

// For a CI job that keeps a listing clean: nothing is written, and the
// exit code says whether any file would change.
TEST_P(SharedBatch, ChecksWithoutWritingAndSaysWhichFilesWouldChange) {
  const Program& p = program();
  if (!p.result_is_the_program) GTEST_SKIP() << "its result is a report";
  ScratchDir dir;
  dir.write("a.bas", p.sample);
  dir.write("bad.bas", kProtected);
  const bool settles = !p.settled.empty();
  if (settles) dir.write("settled.bas", p.settled);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const auto checked = [&](const std::vector<std::string>& switches,
                           const std::vector<std::string>& files) {
    return run_as_ordinary_user(p.binary, batch_args(switches, files),
                                dir.path());
  };
  EXPECT_EQ(checked({"--check"}, {"a.bas"}),
            (RunResult{1, "",
                       line_of("a.bas", "WOULD BE CHANGED") +
                           "FILES THAT WOULD CHANGE: 1   UNCHANGED: 0   "
                           "FAILED: 0\n"}));
  EXPECT_EQ(checked({"--check", "-q"}, {"a.bas", "bad.bas"}),
            (RunResult{1, "",
                       line_of("a.bas", "WOULD BE CHANGED") +
                           line_of("bad.bas", p.protected_refusal)}));
  if (settles) {
    EXPECT_EQ(checked({"--check"}, {"settled.bas"}),
              (RunResult{0, "",
                         line_of("settled.bas", "NO ERRORS DETECTED") +
                             "FILES THAT WOULD CHANGE: 0   UNCHANGED: 1   "
                             "FAILED: 0\n"}));
    EXPECT_EQ(checked({"--check", "-q"}, {"settled.bas"}),
              (RunResult{0, "", ""}));
    EXPECT_EQ(checked({"--check"}, {"a.bas", "settled.bas"}),
              (RunResult{1, "",
                         line_of("a.bas", "WOULD BE CHANGED") +
                             line_of("settled.bas", "NO ERRORS DETECTED") +
                             "FILES THAT WOULD CHANGE: 1   UNCHANGED: 1   "
                             "FAILED: 0\n"}));
  }
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  std::vector<std::string> names = {"a.bas", "bad.bas"};
  if (settles) names.push_back("settled.bas");
  EXPECT_EQ(dir.list(), names);
  EXPECT_EQ(dir.read("a.bas"), p.sample);
}

// A name after "--" is always a file; the batch forms take any number.
TEST_P(SharedBatch, TakesAnyNameAfterTheEndOfSwitchesAndAnyNumberOfFiles) {
  const Program& p = program();
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  std::vector<std::string> files = {"--", "-q", "--check", "-h"};
  for (const std::string& name : files) dir.write(name, p.sample);
  for (int i = 0; i < 40; ++i) {
    files.push_back("P" + std::to_string(i) + ".BAS");
    dir.write(files.back(), p.sample);
  }
  const RunResult r =
      run(p.binary, batch_args({"--to=out"}, files), dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with(line_of("-q", "NO ERRORS DETECTED") +
                                line_of("--check", "NO ERRORS DETECTED") +
                                line_of("-h", "NO ERRORS DETECTED")))
      << r.err;
  EXPECT_TRUE(r.err.ends_with(line_of("P39.BAS", "NO ERRORS DETECTED") +
                              summary_of(43, 0, 0)))
      << r.err;
  for (std::size_t i = 1; i < files.size(); ++i)
    EXPECT_EQ(result(dir.read("out/" + files[i])), p.sample_output)
        << files[i];
}

// Refused before any file is touched: a directory that is none, and the
// program's own arguments that it refuses, once for the batch.
TEST_P(SharedBatch, RefusesAMissingDirectoryAndBadArgumentsBeforeAnyFile) {
  const Program& p = program();
  ScratchDir dir;
  dir.write("a.bas", p.sample);
  dir.write("file", "");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {batch_args({"--to=missing"}, {"a.bas"}),
       error_output(text_of(p.cant_open, "missing"),
                    "No such file or directory")},
      {batch_args({"--to=file"}, {"a.bas"}),
       error_output(text_of(p.cant_open, "file"), "Not a directory")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(run(p.binary, c.args, dir.path()), refused(c.err));
  }
  for (const std::vector<std::string>& options : p.refused_batch_options) {
    SCOPED_TRACE(options[0]);
    std::vector<std::string> args = {"--in-place"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"a.bas", "a.bas"});
    std::vector<std::string> alone = {"a.bas", "b.bas"};
    alone.insert(alone.end(), options.begin(), options.end());
    const RunResult refusal = run(p.binary, alone, dir.path());
    EXPECT_EQ(refusal.exit_code, 1);
    EXPECT_EQ(run(p.binary, args, dir.path()), refusal);
  }
  EXPECT_EQ(dir.read("a.bas"), p.sample);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"a.bas", "file"}));
}

// A batch form asked for in a way that cannot be meant shows the usage
// and touches nothing.
TEST_P(SharedBatch, ShowsTheUsageForABatchFormThatCannotBeMeant) {
  const Program& p = program();
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  dir.write("a.bas", p.sample);
  const std::vector<std::string> cases[] = {
      {"--to=out"},
      {"--to=out", "--check", "a.bas"},
      {"--check", "--backup=~", "a.bas"},
      {"--in-place", "--backup", "~", "a.bas"},
      {"--in-place", "--inplace", "a.bas"},
      {"--in-place", "-C", "a.bas"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(run(p.binary, args, dir.path()), (RunResult{1, p.usage, ""}));
  }
  EXPECT_EQ(dir.read("a.bas"), p.sample);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"a.bas", "out"}));
}

// Two names of one file across the batch: the file behind is refused, the
// others go on.
TEST_P(SharedBatch, RefusesAResultOrABackupThatIsAFileOfTheBatch) {
  const Program& p = program();
  const struct {
    const char* what;
    std::vector<std::string> switches, files;
    std::vector<std::string> refused;
    // A link made first, from the first name to the second.
    std::vector<std::string> link = {};
  } cases[] = {
      {"the input in the directory", {"--to=."}, {"a.bas"}, {"a.bas"}},
      {"the input in the directory, through its path",
       {"--to=sub"},
       {"sub/../sub/b.bas"},
       {"sub/../sub/b.bas"}},
      {"another input in the directory",
       {"--to=sub"},
       {"a.bas", "sub/a.bas"},
       {"a.bas", "sub/a.bas"}},
      {"two results of one name",
       {"--to=out"},
       {"a.bas", "sub/a.bas"},
       {"sub/a.bas"}},
      {"two results of one file, through a link",
       {"--to=out"},
       {"a.bas", "sub/b.bas"},
       {"sub/b.bas"},
       {"out/b.bas", "a.bas"}},
      {"a file twice in place",
       {"--in-place"},
       {"a.bas", "./a.bas"},
       {"./a.bas"}},
      {"a backup that is another file",
       {"--in-place", "--backup=.bas"},
       {"a", "a.bas"},
       {"a"}},
  };
  for (const auto& c : cases) {
    if (!p.result_is_the_program && c.switches[0] == "--in-place") continue;
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    for (const std::string name : {"a", "a.bas", "sub/a.bas", "sub/b.bas"})
      dir.write(name, p.sample);
    dir.write("out/a.bas", kOldOutput);
    if (!c.link.empty()) {
      ASSERT_EQ(::symlink(c.link[1].c_str(), dir.file(c.link[0]).c_str()), 0);
    }
    const RunResult r =
        run(p.binary, batch_args(c.switches, c.files), dir.path());
    EXPECT_EQ(r.exit_code, 1);
    for (const std::string& file : c.files) {
      const bool refused = std::find(c.refused.begin(), c.refused.end(),
                                     file) != c.refused.end();
      EXPECT_NE(r.err.find(line_of(
                    file, refused ? p.same_file : "NO ERRORS DETECTED")),
                std::string::npos)
          << r.err;
    }
    // What a refused run would have changed stays as it was.
    for (const std::string name : {"a", "sub/a.bas", "sub/b.bas"})
      EXPECT_EQ(dir.read(name), p.sample) << name;
    EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
  }
}

// The text with each CR LF made `line_end`.
std::string with_line_ends(const std::string& text,
                           const std::string& line_end) {
  std::string made;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) {
      made += line_end;
      ++at;
    } else {
      made += text[at];
    }
  }
  return made;
}

// A result takes the line ends of its input, and so do the other files a
// run writes: CR LF and the end marker as the interpreter writes them, LF
// alone without it as Linux has them, CR alone with it.
TEST_P(SharedPromises, KeepsTheLineEndsOfItsInput) {
  const Program& p = program();
  if (!p.keeps_line_ends) GTEST_SKIP() << "its result has line ends of its own";
  struct Form {
    const char* what;
    std::string line_end;
    bool end_marker;
  };
  for (const Form& form : {Form{"CR LF", "\r\n", true}, Form{"LF", "\n", false},
                           Form{"CR", "\r", true}}) {
    SCOPED_TRACE(form.what);
    ScratchDir dir;
    dir.write("IN.BAS", with_line_ends(p.sample, form.line_end));
    EXPECT_EQ(run(p.binary, sample_args("IN.BAS", "OUT.BAS"), dir.path()),
              sample_succeeded());
    // The sample's last line ends at the end of the data, where a lone CR
    // ends no line: that line stays without a line end.
    std::string expected = p.sample_output;
    expected.pop_back();  // the end marker
    if (form.line_end == "\r") expected.resize(expected.size() - 2);
    expected = with_line_ends(expected, form.line_end);
    if (form.end_marker) expected += '\x1a';
    EXPECT_EQ(dir.read("OUT.BAS"), expected);
    for (const std::string& also : p.also_written) {
      const std::string written = dir.read(also);
      EXPECT_EQ(written.ends_with('\x1a'), form.end_marker) << also;
      EXPECT_EQ(with_line_ends(written, form.line_end), written) << also;
      EXPECT_NE(written.find(form.line_end), std::string::npos) << also;
      if (form.line_end != "\r\n") {
        EXPECT_EQ(written.find(form.line_end == "\n" ? '\r' : '\n'),
                  std::string::npos)
            << also;
      }
    }
  }
}

// A file's line and its message name it as typed, in its letter case.
TEST_P(SharedBatch, NamesEachFileAsTyped) {
  const Program& p = program();
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  dir.write("Mixed.Bas", p.sample);
  EXPECT_EQ(
      run(p.binary, batch_args({"--to=out"}, {"Mixed.Bas", "Gone.bas"}),
          dir.path()),
      (RunResult{1, "",
                 line_of("Mixed.Bas", "NO ERRORS DETECTED") +
                     line_of("Gone.bas", text_of(p.cant_open, "Gone.bas") +
                                             ": No such file or directory") +
                     summary_of(1, 0, 1)}));
  EXPECT_EQ(result(dir.read("out/Mixed.Bas")), p.sample_output);
  EXPECT_EQ(names_in(dir.file("out")), std::vector<std::string>{"Mixed.Bas"});
}

// A file of a batch whose result goes into a pipe that its reader has
// closed fails on its line with the reason, as any failure to write does
// there (a run over two names ends silently instead); the files behind it
// go on.  The result is larger than the pipe holds, so that the write
// meets the closed pipe whenever the reader leaves.
TEST_P(SharedBatch, SaysOnItsLineThatTheReaderOfAResultHasGone) {
  const Program& p = program();
  if (p.sample.starts_with('\xff')) GTEST_SKIP() << "it takes no lines of text";
  std::string large;
  for (int n = 10; n < 60000; n += 10)
    large += std::to_string(n) + " GOSUB " + std::to_string(n + 10) +
             ": PRINT 12345678901234567890\r\n";
  large += "60000 RETURN\r\n";
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  dir.write("a.bas", large);
  dir.write("b.bas", p.sample);
  const std::string pipe = dir.file("out/a.bas");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::thread reader([&] {
    const int fd = ::open(pipe.c_str(), O_RDONLY);
    if (fd >= 0) ::close(fd);
  });
  const RunResult r =
      run(p.binary, batch_args({"--to=out"}, {"a.bas", "b.bas"}), dir.path());
  // A reader still waiting for a writer is let go.
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  reader.join();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(line_of(
                "a.bas", text_of(p.cant_write, "out/a.bas") + ": Broken pipe")),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(line_of("b.bas", "NO ERRORS DETECTED")),
            std::string::npos)
      << r.err;
  EXPECT_EQ(result(dir.read("out/b.bas")), p.sample_output);
  EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
}

// A text of the sample's results, CR LF and the end marker, in the form
// of an input whose lines end at `line_end`: a last line that ends the
// data, where a lone CR ends no line, keeps no line end in that form.
std::string in_form_of(std::string text, const std::string& line_end) {
  text.pop_back();  // the end marker
  if (line_end == "\r") text.resize(text.size() - 2);
  text = with_line_ends(text, line_end);
  if (line_end != "\n") text += '\x1a';
  return text;
}

// In the batch forms each file's result takes that file's own line ends,
// whatever the files beside it have; a file already in its settled form
// with LF line ends is unchanged.
TEST_P(SharedBatch, KeepsEachFilesOwnLineEnds) {
  const Program& p = program();
  if (!p.keeps_line_ends) GTEST_SKIP() << "its result has line ends of its own";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"crlf.bas", "\r\n"},
      {"lf.bas", "\n"},
      {"cr.bas", "\r"},
      {"lf2.bas", "\n"}};
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  std::vector<std::string> names;
  for (const auto& [name, line_end] : files) {
    dir.write(name, with_line_ends(p.sample, line_end));
    names.push_back(name);
  }
  const RunResult to =
      run(p.binary, batch_args({"--to=out", "-q"}, names), dir.path());
  EXPECT_EQ(to, (RunResult{0, "", ""}));
  const RunResult in_place =
      run(p.binary, batch_args({"--in-place", "-q"}, names), dir.path());
  EXPECT_EQ(in_place, (RunResult{0, "", ""}));
  for (const auto& [name, line_end] : files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dir.read("out/" + name), in_form_of(p.sample_output, line_end));
    EXPECT_EQ(dir.read(name), in_form_of(p.sample_output, line_end));
  }
  if (p.settled.empty()) return;
  dir.write("settled.bas", in_form_of(p.settled, "\n"));
  EXPECT_EQ(
      run(p.binary, batch_args({"--check", "-q"}, {"settled.bas"}), dir.path()),
      (RunResult{0, "", ""}));
}

// Linux keeps names that differ in letter case apart: each is a file of
// its own, and a run may read one and write the other.
TEST_P(SharedPromises, TakesNamesThatDifferInLetterCaseForTwoFiles) {
  const Program& p = program();
  for (const bool other_exists : {false, true}) {
    SCOPED_TRACE(other_exists ? "both exist" : "the output is new");
    ScratchDir dir;
    dir.write("prog.bas", p.sample);
    if (other_exists) dir.write("PROG.BAS", kOldOutput);
    EXPECT_EQ(run(p.binary, sample_args("prog.bas", "PROG.BAS"), dir.path()),
              sample_succeeded());
    EXPECT_EQ(dir.read("prog.bas"), p.sample);
    EXPECT_EQ(result(dir.read("PROG.BAS")), p.sample_output);
    EXPECT_EQ(dir.list(), named_files("PROG.BAS", "prog.bas"));
  }
}

// A result in a pipe whose reader has gone (kv-plain - - < p.bas | head)
// ends the run as cat ends there: by SIGPIPE, or with exit code 1 when the
// program was started with SIGPIPE ignored, without a word either way, and
// with no temporary file left.  A result larger than the writer's buffer
// meets the closed pipe in the middle of its pass.
TEST_P(SharedPromises, EndsSilentlyWhenTheReaderOfItsOutputHasGone) {
  const Program& p = program();
  std::string large;
  for (int i = 0; i < 6000; ++i) large += "PRINT 12345678901234567890\r\n";
  std::vector<std::string> inputs = {p.sample};
  // A program saved tokenized (kv-list's) takes no lines of text.
  if (!p.sample.starts_with('\xff')) inputs.push_back(large);
  for (const std::string& input : inputs) {
    for (const bool ignored : {false, true}) {
      SCOPED_TRACE(std::to_string(input.size()) + " bytes, SIGPIPE " +
                   (ignored ? "ignored" : "as it comes"));
      ScratchDir dir;
      dir.write("IN.BAS", input);
      int pipe_ends[2];
      ASSERT_EQ(::pipe(pipe_ends), 0);
      ::close(pipe_ends[0]);
      const int in = ::open(dir.file("IN.BAS").c_str(), O_RDONLY);
      if (ignored) std::signal(SIGPIPE, SIG_IGN);
      const RunResult r = run_with_streams(p.binary, sample_args("-", "-"),
                                           dir.path(),
                                           {.input = in, .output = pipe_ends[1]});
      if (ignored) std::signal(SIGPIPE, SIG_DFL);
      ::close(in);
      ::close(pipe_ends[1]);
      EXPECT_EQ(r, (RunResult{ignored ? 1 : 128 + SIGPIPE, "", ""}));
      EXPECT_EQ(dir.list(), std::vector<std::string>{"IN.BAS"});
    }
  }
}

TEST_P(SharedScreen, ShowsTheFrameTheNamesAndTheTimes) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;

  EXPECT_EQ(t.text(1, 33, static_cast<int>(program().title.size())),
            program().title);
  EXPECT_EQ(t.cell(1, 33).colour, kYellow);
  EXPECT_EQ(t.text(2, 13, 12), "Version " + program().version);
  EXPECT_EQ(t.cell(2, 13).colour, kWhite);
  EXPECT_EQ(t.text(4, 37, 6), "╔════╗");
  EXPECT_EQ(t.text(5, 37, 6), "║ KV ║");
  EXPECT_EQ(t.text(6, 37, 6), "╚════╝");
  EXPECT_EQ(t.cell(5, 39).colour, kLightGreen);
  EXPECT_EQ(t.cell(8, 15).colour, kGreen);
  std::string separator;
  for (int i = 0; i < 79; ++i) separator += "─";
  EXPECT_EQ(t.text(16, 1, 79), separator);
  EXPECT_EQ(t.cell(16, 80).text, " ");
  EXPECT_EQ(t.cell(16, 1).colour, kBrown);

  // The names as typed.
  EXPECT_EQ(t.row(17), "INPUT  FILE: in.bas");
  EXPECT_EQ(t.row(18), "OUTPUT FILE: out.bas");
  EXPECT_EQ(t.cell(17, 1).colour, kLightCyan);
  EXPECT_EQ(t.cell(17, 14).colour, kYellow);
  EXPECT_EQ(dir.list(), named_files("in.bas", "out.bas"));

  EXPECT_EQ(t.text(20, 1, 11), "START TIME:");
  EXPECT_EQ(t.text(21, 1, 11), "STOP  TIME:");
  EXPECT_EQ(t.cell(20, 1).colour, kLightCyan);
  EXPECT_TRUE(looks_like_time(t.text(20, 13, 11))) << t.row(20);
  EXPECT_TRUE(looks_like_time(t.text(21, 13, 11))) << t.row(21);
  EXPECT_EQ(t.cell(20, 13).colour, kYellow);
  EXPECT_EQ(t.text(20, 27, 29), "ELAPSED TIME: HH MM SS 100ths");
  EXPECT_EQ(t.cell(20, 27).colour, kLightCyan);
  EXPECT_EQ(t.cell(21, 41).colour, kYellow);
  EXPECT_EQ(t.text(21, 43, 1) + t.text(21, 46, 1) + t.text(21, 49, 3), "     ");

  // The closing line stands at the foot of the screen, in green.
  const int done = t.find_row("NO ERRORS DETECTED");
  EXPECT_GE(done, 25) << t.bytes;
  EXPECT_EQ(t.cell(done, 1).colour, kGreen);
  EXPECT_EQ(result(dir.read("out.bas")), program().sample_output);
}

TEST_P(SharedScreen, DrawsLineCharactersInAsciiOutsideUtf8) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  // LC_ALL overrides the other locale variables, so the character set is not UTF-8 whatever the
  // test inherits.
  const TerminalRun t =
      run_in_terminal(program().binary, sample_args("in.bas", "out.bas"),
                      dir.path(), {"LANG=C", "LC_ALL=C"});
  ASSERT_EQ(t.exit_code, 0);
  // The ASCII box has the same six columns, so nothing beside it moves.
  EXPECT_EQ(t.text(4, 37, 6), "+====+");
  EXPECT_EQ(t.text(16, 1, 3), "---");
}

TEST_P(SharedScreen, FallsBackToPlainMessagesInASmallWindow) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  // Each size fails by one in one direction only: 24 rows and 80 columns still get the screen, so
  // 23 rows or 79 columns must not.
  for (const auto& [rows, cols] : {std::pair{23, 80}, std::pair{40, 79}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    const TerminalRun t =
        run_in_terminal(program().binary, sample_args("in.bas", "out.bas"),
                        dir.path(), {}, rows, cols);
    EXPECT_EQ(t.exit_code, 0);
    EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
    EXPECT_NE(t.bytes.find("NO ERRORS DETECTED"), std::string::npos);
  }
  // A terminal of the usual size that claims no abilities gets plain messages as well.
  const TerminalRun dumb =
      run_in_terminal(program().binary, sample_args("in.bas", "out.bas"),
                      dir.path(), {"TERM=dumb"});
  EXPECT_EQ(dumb.exit_code, 0);
  EXPECT_EQ(dumb.bytes.find('\x1b'), std::string::npos);
}

TEST_P(SharedScreen, ShowsErrorsBeforeTheScreenWithoutDrawingIt) {
  ScratchDir dir;
  const TerminalRun t =
      run_in_terminal(program().binary, {"missing.bas", "out.bas"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
  // With its bell, on the terminal, and a line end behind it for the
  // shell's prompt.
  const std::string message =
      "\a" + text_of(program().cant_open, "missing.bas");
  const std::size_t at = t.bytes.find(message);
  ASSERT_NE(at, std::string::npos) << t.bytes;
  EXPECT_NE(t.bytes.find('\n', at), std::string::npos) << t.bytes;
}

TEST_P(SharedScreen, DrawsNoScreenWhenStandardOutputCarriesTheResult) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  // Standard output is a terminal here, which would normally bring up the screen; the dash must
  // win, because the drawing would mix with the program text.
  const TerminalRun t =
      run_in_terminal(program().binary, sample_args("in.bas", "-"), dir.path());
  EXPECT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
  EXPECT_NE(t.bytes.find("NO ERRORS DETECTED"), std::string::npos);
}

TEST_P(SharedScreen, ReportsAFullDiskOrAReadErrorOnTheBottomRow) {
  for (const IoFailure& failure : kIoFailures) {
    SCOPED_TRACE(failure.what);
    ScratchDir dir;
    dir.write("IN.BAS", program().sample);
    const TerminalRun t =
        run_in_terminal(program().binary, failure.args, dir.path());
    EXPECT_EQ(t.exit_code, 1);
    // Looks for the wording and the name only; the system's reason is left to the test that runs
    // in a pipe.
    failure_row(t, text_of(program().*failure.format, failure.shown_name));
  }
}

TEST_P(SharedScreen, AnInterruptLeavesTheTerminalUsableAndNoFileBehind) {
  ScratchDir dir;
  // The input is a pipe that does not end, so the run waits for more until
  // it is interrupted.
  PipeInput input(dir.file("in.bas"), program().sample, true);
  dir.write("out.bas", kOldOutput);
  TerminalOptions options;
  // This text is on the screen before the input is read, so the signal arrives when the terminal
  // is already changed and the result is not finished.
  options.signal_when = program().before_reading;
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path(), options);
  // The shell's convention for a program ended by a signal: 128 + 2 = 130 for SIGINT.
  EXPECT_EQ(t.exit_code, 128 + SIGINT);
  const std::size_t shown = t.bytes.rfind(program().before_reading);
  ASSERT_NE(shown, std::string::npos) << t.bytes;
  // Only what follows the last appearance of that text counts, so sequences sent while the screen
  // was set up cannot satisfy the check.
  const std::string tail = t.bytes.substr(shown);
  // In order: colours reset, cursor shown, scroll region back to the whole window. Left out, any
  // of them would still affect the shell afterwards.
  EXPECT_NE(tail.find("\x1b[0m\x1b[?25h\x1b[r"), std::string::npos) << tail;
  // The cursor goes below the screen, with a line that says what happened.
  EXPECT_TRUE(t.cursor_visible);
  const int said = t.find_row("INTERRUPTED - THE OUTPUT IS LEFT AS IT WAS");
  EXPECT_GT(said, 25) << t.bytes;
  // Neither a temporary file nor, for kv-short, a report may remain.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.bas", "out.bas"}));
  EXPECT_EQ(dir.read("out.bas"), kOldOutput);
}

// On a terminal a batch shows one line of progress, which each file's
// line replaces; no status screen.
TEST_P(SharedScreen, ShowsALineOfProgressInABatch) {
  const Program& p = program();
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  dir.write("a.bas", p.sample);
  dir.write("b.bas", kProtected);
  std::vector<std::string> args = {"--to=out"};
  args.insert(args.end(), p.batch_options.begin(), p.batch_options.end());
  args.insert(args.end(), {"a.bas", "b.bas"});
  const TerminalRun t = run_in_terminal(p.binary, args, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  const std::string first =
      "\r" + p.shown_name + ": 0 OF 2 FILES DONE - a.bas\x1b[K";
  const std::string second =
      "\r" + p.shown_name + ": 1 OF 2 FILES DONE - b.bas\x1b[K";
  ASSERT_NE(t.bytes.find(first), std::string::npos) << t.bytes;
  EXPECT_NE(t.bytes.find(second, t.bytes.find(first)), std::string::npos)
      << t.bytes;
  EXPECT_EQ(t.find_row(p.title), 0);
  // What stays on the terminal: the files' lines and the summary.
  EXPECT_EQ(t.row(1), "a.bas: NO ERRORS DETECTED");
  EXPECT_EQ(t.row(2), "b.bas: " + p.protected_refusal);
  EXPECT_EQ(t.row(3), "FILES CHANGED: 1   UNCHANGED: 0   FAILED: 1");
  EXPECT_EQ(t.row(4), "");
  EXPECT_EQ(result(dir.read("out/a.bas")), p.sample_output);
  // Quiet: no progress and no screen.
  args.insert(args.begin(), "-q");
  const TerminalRun quiet = run_in_terminal(p.binary, args, dir.path());
  EXPECT_EQ(quiet.exit_code, 1);
  EXPECT_EQ(quiet.bytes, "b.bas: " + p.protected_refusal + "\r\n");
}

TEST_P(SharedScreen, DrawsNoScreenInAQuietRun) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  std::vector<std::string> args = sample_args("in.bas", "out.bas");
  args.push_back("--quiet");
  const TerminalRun t = run_in_terminal(program().binary, args, dir.path());
  EXPECT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.bytes, "");
  EXPECT_EQ(result(dir.read("out.bas")), program().sample_output);
}

// Ctrl-C in a batch stops at the file in hand: the files before it are
// complete, it and the files behind it are as they were, and no temporary
// file is left behind.
TEST_P(SharedScreen, AnInterruptStopsABatchAtTheFileInHand) {
  const Program& p = program();
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  dir.write("a.bas", p.sample);
  // The file in hand is a pipe that does not end.
  PipeInput input(dir.file("b.bas"), p.sample, true);
  dir.write("c.bas", p.sample);
  for (const std::string name : {"a.bas", "b.bas", "c.bas"})
    dir.write("out/" + name, kOldOutput);
  std::vector<std::string> args = {"--to=out"};
  args.insert(args.end(), p.batch_options.begin(), p.batch_options.end());
  args.insert(args.end(), {"a.bas", "b.bas", "c.bas"});
  TerminalOptions options;
  options.signal_when = "a.bas: NO ERRORS DETECTED";
  const TerminalRun t = run_in_terminal(p.binary, args, dir.path(), options);
  EXPECT_EQ(t.exit_code, 128 + SIGINT);
  EXPECT_EQ(t.row(1), "a.bas: NO ERRORS DETECTED");
  EXPECT_EQ(t.row(3),
            "INTERRUPTED - THE FILES DONE ARE COMPLETE, THE REST ARE LEFT AS "
            "THEY WERE");
  EXPECT_EQ(t.bytes.find("b.bas: "), std::string::npos) << t.bytes;
  EXPECT_EQ(result(dir.read("out/a.bas")), p.sample_output);
  EXPECT_EQ(dir.read("out/b.bas"), kOldOutput);
  EXPECT_EQ(dir.read("out/c.bas"), kOldOutput);
  EXPECT_EQ(dir.list(),
            (std::vector<std::string>{"a.bas", "b.bas", "c.bas", "out"}));
  const std::vector<std::string> results = {"a.bas", "b.bas", "c.bas"};
  EXPECT_EQ(names_in(dir.file("out")), results);
}

// Whether files made in this directory can be without a name until they
// are complete, which the results' temporary files are wherever they can.
bool makes_unnamed_files(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return ::access("/proc/self/fd", X_OK) == 0;
}

// Not even a run killed in the middle (no handler runs) leaves a temporary
// file behind: it has no name yet.
TEST_P(SharedScreen, AKilledRunLeavesNoTemporaryFile) {
  ScratchDir dir;
  if (!makes_unnamed_files(dir.path()))
    GTEST_SKIP() << "this file system makes no file without a name";
  PipeInput input(dir.file("in.bas"), program().sample, true);
  dir.write("out.bas", kOldOutput);
  for (const std::string& also : program().also_written)
    dir.write(also, kOldOutput);
  TerminalOptions options;
  options.signal_when = program().before_reading;
  options.signal = SIGKILL;
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path(), options);
  EXPECT_EQ(t.exit_code, 128 + SIGKILL);
  EXPECT_EQ(dir.list(), named_files("in.bas", "out.bas"));
  EXPECT_EQ(dir.read("out.bas"), kOldOutput);
}

// `hidden` is 25 less the window's rows, but not below 0: 1 for 24 rows and 0 for 40. The expected
// rows are those of the full screen less this number.
struct WindowSize {
  int rows, cols;
  int hidden;  // the screen's rows the window does not show
};

TEST_P(SharedScreen, DrawsTheScreenOnWindowsOfEverySize) {
  for (const WindowSize size :
       {WindowSize{25, 80, 0}, WindowSize{24, 80, 1}, WindowSize{40, 120, 0}}) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.cols));
    ScratchDir dir;
    dir.write("in.bas", program().sample);
    const TerminalRun t =
        run_in_terminal(program().binary, sample_args("in.bas", "out.bas"),
                        dir.path(), {}, size.rows, size.cols);
    ASSERT_EQ(t.exit_code, 0) << t.bytes;
    // On 24 rows the top border row goes; everything else moves up one.
    EXPECT_EQ(t.find_row(program().title) == 1, size.hidden == 0);
    const int input_row = 17 - size.hidden;
    EXPECT_EQ(t.row(input_row), "INPUT  FILE: in.bas");
    EXPECT_EQ(t.cell(input_row, 1).colour, kLightCyan);
    EXPECT_EQ(t.cell(input_row, 14).colour, kYellow);
    EXPECT_EQ(t.text(input_row - 1, 1, 1), "─");
    EXPECT_EQ(t.find_row("START TIME:"), 20 - size.hidden);
    const int done = t.find_row("NO ERRORS DETECTED");
    EXPECT_GE(done, 25 - size.hidden);
    EXPECT_EQ(t.cell(done, 1).colour, kGreen);
    // A wider window keeps the screen at its left.
    for (int row = 1; row <= 25 && size.cols > 80; ++row)
      EXPECT_EQ(t.text(row, 81, size.cols - 80), std::string(40, ' ')) << row;
    EXPECT_EQ(result(dir.read("out.bas")), program().sample_output);
  }
}

TEST_P(SharedScreen, WritesNoColourUnderNoColor) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  const auto args = sample_args("in.bas", "out.bas");
  // The same arguments serve all three runs, so each later run replaces the out.bas of the one
  // before.
  const TerminalRun plain =
      run_in_terminal(program().binary, args, dir.path(), {"NO_COLOR=1"});
  const TerminalRun coloured =
      run_in_terminal(program().binary, args, dir.path());
  ASSERT_EQ(plain.exit_code, 0);
  // Matches only sequences that end in m, which set colours and attributes; those that move the
  // cursor are still allowed.
  EXPECT_FALSE(std::regex_search(plain.bytes, std::regex("\x1b\\[[0-9;]*m")))
      << plain.bytes;
  EXPECT_EQ(plain.cell(17, 1).colour, -1);
  // The text must be the same with and without colour. Rows 20 and 21 are left out because the
  // times on them change.
  for (int row : {1, 4, 17, 18, 23})
    EXPECT_EQ(plain.row(row), coloured.row(row)) << row;
  // An empty NO_COLOR asks for nothing.
  const TerminalRun empty =
      run_in_terminal(program().binary, args, dir.path(), {"NO_COLOR="});
  EXPECT_EQ(empty.cell(17, 1).colour, kLightCyan);
}

// The rows of the screen itself (not those that scrolled away), without the
// time rows, which differ from run to run.
std::vector<std::string> screen_rows(const TerminalRun& t) {
  std::vector<std::string> rows;
  // Rows that scrolled away come first in the page, so the screen is its last 25 rows: in a page
  // of 28 rows `first` is 3, and rows 4 to 28 are taken.
  const int first = static_cast<int>(t.page.size()) - 25;
  for (int row = first + 1; row <= first + 25; ++row)
    if (t.row(row).find("TIME:") == std::string::npos)
      rows.push_back(t.row(row));
  return rows;
}

// The second half of the sample reaches the program only once the step is
// done, so that the program is in the middle of its input meanwhile.
std::pair<std::string, std::string> halves(const std::string& sample) {
  // Cuts behind a line end, so that the first part holds whole lines. The tally sample has 20
  // bytes; the search from byte 10 finds the line end there, and the second part starts at 11 with
  // "C". The samples all end in a line end, so the search finds one.
  const std::size_t middle = sample.find('\n', sample.size() / 2) + 1;
  return {sample.substr(0, middle), sample.substr(middle)};
}

TEST_P(SharedScreen, LeavesTheTerminalUsableWhileStoppedAndDrawsItAgain) {
  ScratchDir dir;
  const auto [first, rest] = halves(program().sample);
  PipeInput input(dir.file("in.bas"), first, rest);
  TerminalOptions options;
  bool stopped = false;
  options.steps.push_back({program().before_reading,
                           [&](const TerminalJob& job) {
                             job.signal(SIGTSTP);
                             stopped = job.wait_until_stopped();
                           },
                           [&](const TerminalJob& job) {
                             job.signal(SIGCONT);
                             input.release();
                           }});
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path(), options);
  ASSERT_TRUE(stopped) << t.bytes;
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  ASSERT_EQ(t.marks.size(), 1u);
  // While stopped: cursor shown, colours reset, the cursor below the screen.
  const TerminalRun while_stopped = render(t.bytes.substr(0, t.marks[0]));
  EXPECT_TRUE(while_stopped.cursor_visible);
  EXPECT_NE(while_stopped.bytes.rfind("\x1b[0m\x1b[?25h\x1b[r\x1b[25;1H"),
            std::string::npos);

  // Once it goes on, the whole screen is there again, as a run without the
  // stop leaves it.
  ScratchDir again;
  again.write("in.bas", program().sample);
  const TerminalRun straight = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), again.path());
  EXPECT_EQ(screen_rows(t), screen_rows(straight));

  EXPECT_EQ(result(dir.read("out.bas")), program().sample_output);
}

TEST_P(SharedScreen, StopsDrawingInAWindowGrownTooSmall) {
  ScratchDir dir;
  const auto [first, rest] = halves(program().sample);
  PipeInput input(dir.file("in.bas"), first, rest);
  TerminalOptions options;
  options.steps.push_back({program().before_reading,
                           [](const TerminalJob& job) { job.resize(20, 80); },
                           [&](const TerminalJob&) { input.release(); }});
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path(), options);
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  ASSERT_EQ(t.marks.size(), 1u);
  // After the resize only the terminal is set right again; the closing
  // message follows as plain text.
  const std::size_t restored = t.bytes.rfind("\x1b[r");
  ASSERT_NE(restored, std::string::npos) << t.bytes;
  EXPECT_GT(restored, t.bytes.find(program().before_reading));
  const std::string tail = t.bytes.substr(t.bytes.find('\n', restored));
  EXPECT_EQ(tail.find('\x1b'), std::string::npos) << tail;
  EXPECT_NE(tail.find("NO ERRORS DETECTED"), std::string::npos) << tail;
  EXPECT_EQ(result(dir.read("out.bas")), program().sample_output);
}

TEST_P(SharedScreen, ShowsTheEndOfANameTooLongForItsRow) {
  ScratchDir dir;
  const std::string name = std::string(196, 'd') + ".bas";
  dir.write(name, program().sample);
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args(name, "out.bas"), dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_EQ(t.row(17), "INPUT  FILE: ..." + std::string(60, 'd') + ".bas");
  EXPECT_EQ(t.row(18), "OUTPUT FILE: out.bas");
  EXPECT_EQ(t.text(16, 1, 1), "─");
}

// A program kept in git with Linux line ends goes through a chain of the
// tools and back into its file: git shows the lines that changed and no
// other, for every result kept the line ends of its input.  Numbered one
// by one, it keeps its numbers through kv-plain and kv-tally (and kv-renum
// 1,,1); kv-short renames TOTAL on its two lines.
TEST(SuiteChain, GitShowsOnlyTheLinesThatChangedInAFileWithLinuxLineEnds) {
  const std::string git = "/usr/bin/git";
  if (::access(git.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << git;
  ScratchDir dir;
  const std::string repository = dir.file("repo");
  ASSERT_EQ(::mkdir(repository.c_str(), 0755), 0);
  const std::vector<std::string> env = {"HOME=" + dir.path(),
                                        "GIT_CONFIG_NOSYSTEM=1"};
  const auto in_git = [&](const std::vector<std::string>& args) {
    const RunResult r = run(git, args, repository, env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
  };
  const std::string program =
      "1 REM ** ADD UP ONE TO THREE **\n"
      "2 FOR I = 1 TO 3\n"
      "3 GOSUB 7\n"
      "4 NEXT I\n"
      "5 PRINT \"TOTAL\"; TOTAL\n"
      "6 END\n"
      "7 TOTAL = TOTAL + I\n"
      "8 RETURN\n";
  dir.write("repo/prog.bas", program);
  in_git({"init", "-q"});
  in_git({"add", "prog.bas"});
  in_git({"-c", "user.name=KV", "-c", "user.email=kv@example.org", "commit",
          "-q", "-m", "the program"});

  const struct {
    std::string binary;
    std::vector<std::string> args;
  } chain[] = {
      {KV_PLAIN, {"repo/prog.bas", "plain.bas"}},
      {KV_TALLY, {"plain.bas", "tally.bas"}},
      {KV_SHORT, {"tally.bas", "short.bas"}},
      {KV_RENUM, {"short.bas", "repo/prog.bas", "1,,1"}},
  };
  for (const auto& step : chain)
    ASSERT_EQ(run(step.binary, step.args, dir.path()).exit_code, 0)
        << step.binary;

  EXPECT_EQ(in_git({"diff", "--numstat"}), "2\t2\tprog.bas\n");
  const std::string diff = in_git({"diff", "-U0"});
  const std::size_t hunks = diff.find("\n@@");
  ASSERT_NE(hunks, std::string::npos) << diff;
  EXPECT_EQ(diff.substr(hunks + 1),
            "@@ -5 +5 @@\n"
            "-5 PRINT \"TOTAL\"; TOTAL\n"
            "+5 PRINT \"TOTAL\"; X0\n"
            "@@ -7 +7 @@\n"
            "-7 TOTAL = TOTAL + I\n"
            "+7 X0 = X0 + I\n");
}

// Makes the tests end in /plain or /tally instead of a bare index, so a failure names its program.
std::string row_name(const ::testing::TestParamInfo<Program>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, SharedPromises, ::testing::ValuesIn(kPrograms),
                         row_name);
INSTANTIATE_TEST_SUITE_P(, SharedScreen, ::testing::ValuesIn(kPrograms),
                         row_name);
INSTANTIATE_TEST_SUITE_P(, SharedBatch, ::testing::ValuesIn(kPrograms),
                         row_name);

std::vector<Program> text_programs() {
  std::vector<Program> programs;
  for (const Program& program : kPrograms)
    if (!program.binary_source.empty()) programs.push_back(program);
  return programs;
}

INSTANTIATE_TEST_SUITE_P(, SharedTextPromises,
                         ::testing::ValuesIn(text_programs()), row_name);

}  // namespace
}  // namespace kv::test
