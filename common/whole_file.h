// Result files written whole or not at all.  The target keeps its whole old
// text (or stays absent) until the whole new one is there, whatever happens
// to the run.  There are three ways for a result to take its place:
//
// - By rename: a new file, or a plain file with one link whose owner and
//   group the new file can be given, in a directory where files may be
//   created and replaced.  The text goes into a temporary file in the
//   target's directory (unnamed where the file system allows it, so that
//   not even a killed run leaves it behind), which is flushed to the disk
//   and then renamed over the target in one step.
// - In place: a plain file that a rename would take something from (more
//   than one link, an owner of its own, a directory that is not ours to
//   write).  The complete text is made in the system's temporary directory
//   (or in memory) and then written into the file itself.
// - Directly: anything else (a device, a pipe, standard output, a link to
//   an open descriptor such as /dev/stdout), which cannot be replaced.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/files.h"
#include "common/program.h"

namespace kv {

// The file that a name leads to.
struct Target {
  std::string path;       // the name as typed, or the file a link leads to
  std::string directory;  // its directory: empty, or ending in '/'
  bool exists = false;
  bool regular = false;  // a plain file (or none yet)
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  nlink_t links = 0;
  // The name leads through a link to an open descriptor: the process's own
  // descriptor it names, -1 for another process's.  Either is written
  // directly, never replaced, and `path` is the name as typed.
  bool descriptor_link = false;
  int own_descriptor = -1;
};

// For a process whose threads create files, before it starts them: keeps
// the umask as it is now, so that no result asks for it again (which sets
// it, for a moment, for every thread's files).
void learn_umask();

// Follows links to the file a name leads to.  Nothing when the name cannot
// lead to a file of its own (a link that leads nowhere, a path through a
// file).
std::optional<Target> locate_target(const std::string& typed);

// The process's own open descriptor that a name leads to through links:
// 1 for /dev/stdout, N for /dev/fd/N or /proc/self/fd/N.
std::optional<int> own_descriptor_behind(const std::string& name);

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

class WholeFile;

// Who puts a prepared result in its target's place.  Without one, the
// result itself does, at once; a run over many files has each result put
// in its place by the thread that takes the interrupts, in the files'
// order (common/batch_run.h).
class PlaceTaker {
 public:
  virtual ~PlaceTaker() = default;
  // Puts `result` in its place (WholeFile::put_in_place), or leaves the
  // target as it is where there is no need to change it; false when that
  // fails (`result.error()` says why).
  virtual bool take_place(WholeFile& result) = 0;
};

// Whether a result replaced by rename is made in an unnamed temporary file
// where the file system allows it, or always under a name as the others
// were (tests choose, to see both ways).
enum class TemporaryNaming { kUnnamedWhereAllowed, kNamed };

// A result file written through a temporary file named after `base` that
// takes the target's place at `replace`.  Until then, and whenever the run
// ends early, the target keeps what it held and the temporary file is
// removed.
class WholeFile {
 public:
  explicit WholeFile(
      std::string base,
      TemporaryNaming naming = TemporaryNaming::kUnnamedWhereAllowed)
      : base_(std::move(base)), naming_(naming) {}
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Prepares the result for the file named `path`; false (with errno set)
  // when it cannot be made, among others when the target exists and may not
  // be written (as the shell's > would refuse it).
  bool open(const std::string& path);
  // The result goes to standard output.
  void open_standard_output() { open_descriptor(STDOUT_FILENO); }
  // The result goes into the process's open descriptor `fd`, as it is.
  void open_descriptor(int fd);
  // The result's line ends (ResultFile::set_line_end): CR LF unless set,
  // or, once `follow_line_ends` is given, those of an input.
  void set_line_end(LineEnd end) {
    line_end_source_ = nullptr;
    file_.set_line_end(end);
  }
  // The line ends are those that `source` tells, an input's: asked for
  // at the first write, or the first call of `line_end`, which come when
  // the input has been read (it reads ahead otherwise).
  void follow_line_ends(std::function<LineEnd()> source) {
    line_end_source_ = std::move(source);
  }
  LineEnd line_end() {
    settle_line_end();
    return file_.line_end();
  }
  bool write(std::string_view text) {
    settle_line_end();
    return file_.write(text);
  }
  bool write_record(std::string_view record) {
    settle_line_end();
    return file_.write_record(record);
  }
  // Text in the file's form, its line ends those of `line_end()`.
  bool write_file_text(std::string_view text) {
    settle_line_end();
    return file_.write_file_text(text);
  }
  // Writes the end marker (where the line ends have one) and closes the
  // file; false if any write failed.
  bool finish() {
    settle_line_end();
    return file_.finish();
  }
  // Closes the file without an end marker, for a text that is no DOS text
  // (a report with the line ends of a Linux file, a JSON document).
  bool finish_without_end_marker() { return file_.close(); }
  // After `finish`, what can fail before the target is touched: the result
  // flushed to the disk, or the room for it made sure of in the target.
  bool prepare_replacement();
  // Puts the prepared result in the target's place, or has its place
  // taker do so; false when that fails.  Interrupts must be held off around
  // it (InterruptsHeld), and around the calls for several results that must
  // take their places together.
  bool take_place();
  // What take_place does itself, without a place taker.
  bool put_in_place();
  // Both, with interrupts held off: the whole result takes the target's
  // place; false when that fails, and the target is then unchanged.
  bool replace();
  // From `open` on, the result's place is taken by `taker`.
  void set_place_taker(PlaceTaker* taker) { taker_ = taker; }
  // A result replaced by rename (or new) gets these permissions, as far as
  // allowed, in place of its target's or those of a new file.  Before
  // `open`.
  void set_mode(mode_t mode) { mode_ = mode; }
  // After `finish`: a descriptor from which the complete result can be read
  // (its temporary file), or -1 when it went to its target directly.
  int result_descriptor() const { return temporary_fd_; }
  // Finishing and replacing.
  bool commit() { return finish() && replace(); }
  // The same without the end marker, for a result that ends as it must by
  // itself (a program in the interpreter's tokenized form).
  bool commit_as_is() { return file_.close() && replace(); }
  // The path of the named temporary file (empty when there is none: the
  // target is written directly, or the temporary file has no name).
  const std::string& temporary_path() const { return temporary_; }
  // Whether the result is written into the target itself at the end.
  bool writes_in_place() const { return way_ == Way::kInPlace; }
  // The system's reason for the failure of a write or of the replacement.
  int error() const { return error_ != 0 ? error_ : file_.error(); }

 private:
  enum class Way { kDirect, kRename, kInPlace };

  bool open_target_for_writing();
  bool create_temporary();
  bool create_unnamed_temporary();
  bool create_named_temporary();
  bool give_temporary_the_owner();
  void drop_temporary();
  bool create_in_place_temporary();
  // Keeps a descriptor of its own for the file the writer was given.
  bool keep_descriptor();
  bool name_unnamed_temporary();
  bool link_unnamed_to_target();
  bool write_in_place();
  bool copy_to_target(off_t from, off_t to);
  bool failed(int reason);
  void settle_line_end() {
    if (!line_end_source_) return;
    file_.set_line_end(line_end_source_());
    line_end_source_ = nullptr;
  }

  std::string base_;
  TemporaryNaming naming_;
  Target target_;
  Way way_ = Way::kDirect;
  ResultFile file_;
  // The temporary file, kept open past the writer's close: to be flushed,
  // given a name, or read back into the target.
  int temporary_fd_ = -1;
  bool unnamed_ = false;
  // The target opened for writing, to be written in place.
  int target_fd_ = -1;
  std::string temporary_;
  std::optional<TemporaryFileGuard> guard_;
  PlaceTaker* taker_ = nullptr;
  std::optional<mode_t> mode_;
  int error_ = 0;
  std::function<LineEnd()> line_end_source_;
};

}  // namespace kv
