// A report for the printer, handed to the system's print spooler.
#pragma once

#include <sys/types.h>

#include <string_view>

#include "common/files.h"

namespace kv::short_names {

// Starts `lp`, or `lpr` when there is no `lp`, found on PATH and run
// without a shell, and feeds it through a pipe.  The spooler queues what it
// reads once the pipe is closed; a run that ends before `finish` stops it,
// so that no partial report is printed.
class PrintSpooler {
 public:
  PrintSpooler() = default;
  ~PrintSpooler();
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  // False when neither spooler can be started.
  bool start();
  // The report as a result file: CR LF line ends, the end marker at
  // `finish`.
  bool write(std::string_view text) { return pipe_.write(text); }
  // Ends the report; true when the spooler took all of it.
  bool finish();

 private:
  pid_t spooler_ = -1;
  ResultFile pipe_;
};

}  // namespace kv::short_names
