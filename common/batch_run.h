// A run over many files (the batch forms of common/command_forms.h): the
// program's run once for each file, side by side on the machine's
// processors, with what the user sees in the files' order.
//
// - Each file's run is the program's run as for two names, with the
//   program's own arguments behind them, on one of the threads (the
//   workers, and the thread that takes the interrupts), which take the
//   files in their order: its messages are kept for the batch, and its
//   result is prepared whole (written and on the disk) before it may take
//   its place.
// - The prepared results take their places (and the old files theirs as
//   backups) in the files' order, each once the runs of the files before
//   it have ended, with interrupts held off for the whole process: an
//   interrupt therefore stops at the file in hand and leaves it, and every
//   file behind it, as it was.
// - Each file's lines go to standard error once every file before it has
//   been told: its warnings, then "NAME: NO ERRORS DETECTED" or its
//   failure, the name as typed.
// - A file that fails does not stop the others; at the end comes a
//   summary line (files changed, unchanged, failed), and the exit code is
//   1 when any file failed, or for --check when any would change.
// - On a terminal a progress line stands in for the status screen.
//
// Before the first file: the program's own arguments are checked once (a
// run that ends before it opens its input), --to's directory must be one,
// and a result or a backup that would be one of the files named, or two
// results of one name, is refused for the file behind, as two names of one
// file are.
#pragma once

#include <functional>

#include "common/command_forms.h"
#include "common/console.h"

namespace kv {

class Run;
struct ProgramText;

// How many files at most are in hand at once, being worked on or waiting
// for their turn: as many as keep the processors busy, and few enough that
// the interrupt handler knows each one's temporary files (program.cc).
inline constexpr std::size_t kMostFilesInHand = 24;

// Runs `body` for each file of `line` (a batch form); the exit code.
int run_batch(Console& console, const ProgramText& text,
              const CommandLine& line, const std::function<int(Run&)>& body);

}  // namespace kv
