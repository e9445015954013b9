// Result files written whole or not at all.  The text goes into a new
// temporary file beside the target, which takes the target's place in one
// step when it is complete, so that the target holds either its whole old
// text (or is still absent) or the whole new one, whatever happens to the
// run.  A target that is no regular file (a device, a pipe, standard
// output) cannot be replaced that way and is written directly.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/program.h"

namespace kv {

// The file that a name leads to.
struct Target {
  std::string path;       // the name as typed, or the file a link leads to
  std::string directory;  // its directory: empty, or ending in '/'
  bool exists = false;
  bool regular = false;  // a plain file (or none yet): replaced by rename
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Follows a link to the file it names.  Nothing when the name cannot lead
// to a file of its own (a link that leads nowhere, a path through a file).
std::optional<Target> locate_target(const std::string& typed);

// Creates a temporary file named `base` in `directory` (empty: the current
// one) and returns its path: `base`, or when a file or link of that name
// exists, the first free one of `base`.1, `base`.2 and so on.  Whatever
// stands under a taken name is never opened or followed.  Nothing when no
// name could be created (errno tells why).
std::optional<std::string> create_temporary_file(ResultFile& file,
                                                 const std::string& directory,
                                                 const std::string& base);

// Gives the finished temporary file the target's owner and permissions (as
// far as allowed; those of a newly created file for a new target) and
// renames it over the target.  False when the rename fails; the target is
// then unchanged.
bool replace_target(const Target& target, const std::string& temporary);

// A result file written through a temporary file named after `base` that
// replaces the target at `replace`.  Until then, and whenever the run ends
// early, the target keeps what it held and the temporary file is removed.
class WholeFile {
 public:
  explicit WholeFile(std::string base) : base_(std::move(base)) {}
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Prepares the result for the file named `path`; false (with errno set)
  // when it cannot be made.
  bool open(const std::string& path);
  // The result goes to standard output.
  void open_standard_output();
  bool write(std::string_view text) { return file_.write(text); }
  bool write_record(std::string_view record) {
    return file_.write_record(record);
  }
  bool write_dos_text(std::string_view text) {
    return file_.write_dos_text(text);
  }
  // Writes the end marker and closes the file; false if any write failed.
  bool finish() { return file_.finish(); }
  // Puts the finished file in the target's place; false when that fails,
  // and the target is then unchanged.
  bool replace();
  // Both: the whole result takes the target's place.
  bool commit() { return finish() && replace(); }
  // The same without the end marker, for a result that ends as it must by
  // itself (a program in the interpreter's tokenized form).
  bool commit_as_is() { return file_.close() && replace(); }
  // The temporary file's path (empty when the target is written directly).
  const std::string& temporary_path() const { return temporary_; }
  // The system's reason for the failure of a write or of the replacement.
  int error() const { return error_ != 0 ? error_ : file_.error(); }

 private:
  std::string base_;
  Target target_;
  ResultFile file_;
  std::string temporary_;
  std::optional<TemporaryFileGuard> guard_;
  int error_ = 0;
};

}  // namespace kv
