#include "common/batch_run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/driver.h"
#include "common/files.h"
#include "common/program.h"
#include "common/progress_line.h"
#include "common/text.h"
#include "common/whole_file.h"
#include "common/worker_threads.h"

namespace kv {

namespace {

// The files are worked on side by side, each by one thread: the workers
// and the thread that takes the interrupts.
constexpr std::size_t kMostFileThreads = 15;

// What is said of one file: a message of the program's, on one line.  The
// line ends of a message (and the record it shows, on a line of its own)
// become blanks, or a dash where a line ended a sentence.
std::string one_line(std::string_view message) {
  std::string line;
  while (!message.empty()) {
    const std::size_t end = std::min(message.find('\n'), message.size());
    std::string part;
    for (char c : message.substr(0, end))
      if (c != '\a') part += c;
    message.remove_prefix(std::min(end + 1, message.size()));
    if (part.empty()) continue;
    if (!line.empty()) line += line.back() == ':' ? " " : " - ";
    line += part;
  }
  return line;
}

std::string with_reason(std::string message, int error) {
  if (error != 0) {
    message += ": ";
    message += error_text(error);
  }
  return message;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string in_directory(const std::string& directory,
                         const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

using FileKey = std::pair<dev_t, ino_t>;

std::optional<FileKey> key_of(const std::string& path) {
  const std::optional<FileIdentity> identity = identity_of(path);
  if (!identity) return std::nullopt;
  return FileKey{identity->device, identity->inode};
}

// A file of the batch and where its run puts what it makes.
struct PlannedFile {
  std::string input;   // as typed
  std::string result;  // --to: DIR/NAME; otherwise the file itself
  std::optional<std::string> backup;
  // A message that refuses the file before its run: a name that the batch
  // cannot take, or two names of one file.
  std::string refusal;
};

// Two names of one file, across the batch: a result that is one of the
// files named (its own, or one that it would change before that one's run),
// two results of one name or of one file, a file named twice for
// --in-place (its second run would take its first result for the old
// text), or a backup that is one of the files or another's backup.  The
// file behind is refused; the first keeps its run.
std::vector<PlannedFile> plan_files(const ProgramText& text,
                                    const CommandLine& line) {
  const std::string same_files = format(text.messages.same_files, '\a');
  std::vector<std::optional<FileKey>> keys;
  std::set<FileKey> inputs;
  for (const std::string& input : line.files) {
    keys.push_back(key_of(input));
    if (keys.back()) inputs.insert(*keys.back());
  }
  std::set<std::string> result_names;
  std::set<FileKey> replaced;
  // The files that results and backups already there lead to: two that
  // lead to one (through a link) would be written twice.
  std::set<FileKey> written;
  const auto written_before = [&](const std::optional<FileKey>& target) {
    return target &&
           (inputs.contains(*target) || !written.insert(*target).second);
  };
  std::vector<PlannedFile> plan;
  for (std::size_t i = 0; i < line.files.size(); ++i) {
    const std::string& input = line.files[i];
    PlannedFile& file = plan.emplace_back();
    file.input = input;
    file.result = input;
    if (input == "-") {
      // Standard input has no name to put a result under, nor to check.
      file.refusal = format(text.messages.cant_open, '\a', "-");
      continue;
    }
    const std::optional<FileKey>& key = keys[i];
    switch (line.form) {
      case Form::kToDirectory: {
        const std::string name = base_name(input);
        file.result = in_directory(line.directory, name);
        const std::optional<FileKey> result = key_of(file.result);
        // A file that is not there fails on its own, and takes no name.
        if ((key && !name.empty() && !result_names.insert(name).second) ||
            written_before(result))
          file.refusal = same_files;
        break;
      }
      case Form::kInPlace: {
        if (key && !replaced.insert(*key).second) file.refusal = same_files;
        if (!line.backup_suffix) break;
        file.backup = input + *line.backup_suffix;
        if (written_before(key_of(*file.backup))) file.refusal = same_files;
        break;
      }
      case Form::kCheck:
      case Form::kTwoNames:
        break;
    }
  }
  return plan;
}

// Whether the complete result in `fd` holds the very bytes of the file
// `path` (a regular file, read again).
bool holds_file(int fd, const std::string& path) {
  // Most results differ in their size, which tells without a read.
  struct stat result_status, file_status;
  if (::fstat(fd, &result_status) != 0 ||
      ::stat(path.c_str(), &file_status) != 0 ||
      !S_ISREG(file_status.st_mode) ||
      result_status.st_size != file_status.st_size)
    return false;
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return false;
  bool same = ::fstat(file, &file_status) == 0 &&
              S_ISREG(file_status.st_mode) &&
              result_status.st_size == file_status.st_size;
  std::vector<char> ours(65536), theirs(65536);
  for (off_t at = 0; same && at < file_status.st_size;) {
    const ssize_t got = ::pread(fd, ours.data(), ours.size(), at);
    if (got <= 0) {
      same = got < 0 && errno == EINTR;
      continue;
    }
    std::size_t have = 0;
    while (same && have < static_cast<std::size_t>(got)) {
      const ssize_t read = ::pread(file, theirs.data() + have,
                                   static_cast<std::size_t>(got) - have,
                                   at + static_cast<off_t>(have));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0)
        same = false;
      else
        have += static_cast<std::size_t>(read);
    }
    same = same && std::memcmp(ours.data(), theirs.data(), have) == 0;
    at += got;
  }
  ::close(file);
  return same;
}

// The files of a batch in hand.  Workers take the files in their order,
// at most so many of them taken and not yet told; a file's run puts its
// result in place once the runs of the files before it have ended, with
// interrupts held off for the whole process, so that an interrupt stops
// the batch at the file in hand; and the lines of each file are written
// once every file before it has been told, by the thread that ended the
// last of them.  Each run waits for its turn on a signal of its own: one
// signal shared by all woke every run in hand at each step, where one
// alone can go on; and no thread waits for another but where the files'
// order asks it, which spares the wake-ups that a small file's run is
// otherwise mostly made of.
class Turns {
 public:
  // `tell(i)`: writes the lines of file i, under the lock.
  Turns(std::size_t files, std::size_t most_in_hand,
        std::function<void(std::size_t)> tell)
      : files_(files), most_in_hand_(most_in_hand), tell_(std::move(tell)) {}

  // The next file to take, once there is room for it; none when every file
  // is taken, or the batch ends early.
  std::optional<std::size_t> take() {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] {
      return abandoned_ || taken_ == files_.size() ||
             taken_ < ended_ + most_in_hand_;
    });
    if (abandoned_ || taken_ == files_.size()) return std::nullopt;
    return taken_++;
  }

  // From a file's run: runs `step` once the runs of the files before
  // `index` have ended; its result.
  bool in_turn(std::size_t index, const std::function<bool()>& step) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      files_[index].turn.wait(lock,
                              [&] { return abandoned_ || ended_ == index; });
      if (abandoned_) return false;
    }
    const InterruptsHeld held;
    return step();
  }

  // From a file's run: it has ended.  The files ended in a row from the
  // first not told are told.
  void done(std::size_t index) {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_[index].done = true;
    const std::size_t before = ended_;
    while (ended_ < files_.size() && files_[ended_].done) tell_(ended_++);
    if (ended_ == before) return;
    if (ended_ < files_.size()) files_[ended_].turn.notify_one();
    room_.notify_all();
    if (ended_ == files_.size()) all_told_.notify_all();
  }

  // Waits until every file has been told, or the batch ends early.
  void wait_for_all() {
    std::unique_lock<std::mutex> lock(mutex_);
    all_told_.wait(lock, [&] { return abandoned_ || ended_ == files_.size(); });
  }

  // The batch ends early: a run that asks for its turn from now on, or is
  // waiting for it, is refused it, and no file is taken.
  void abandon() {
    const std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    for (File& file : files_) file.turn.notify_one();
    room_.notify_all();
    all_told_.notify_all();
  }

 private:
  struct File {
    bool done = false;
    std::condition_variable turn;
  };

  std::mutex mutex_;
  std::vector<File> files_;
  const std::size_t most_in_hand_;
  const std::function<void(std::size_t)> tell_;
  std::size_t taken_ = 0;
  std::size_t ended_ = 0;  // the files before it have all ended and been told
  std::condition_variable room_, all_told_;
  bool abandoned_ = false;
};

// What a file's run leaves for the batch to show.
struct Outcome {
  int code = 1;
  std::string failure;
  std::vector<std::string> warnings;
  bool changed = false;  // its result differs from it
};

// The run over one file, on a worker: a run of the program's as for two
// names, whose messages are kept and whose result takes its place in turn.
class FileRun final : public FileInBatch, public PlaceTaker {
 public:
  FileRun(const ProgramText& text, const CommandLine& line,
          const PlannedFile& file, std::size_t index, Turns& turns)
      : text_(text),
        line_(line),
        file_(file),
        index_(index),
        turns_(turns),
        console_(
            false, Glyphs::kAscii, [](std::string_view) {},
            [](std::string_view) {}) {
    console_.set_terminals(false, false);
  }
  ~FileRun() override {
    if (check_fd_ >= 0) ::close(check_fd_);
  }

  void run(const std::function<int(Run&)>& body) {
    if (!file_.refusal.empty()) {
      outcome_.failure = file_.refusal;
      return;
    }
    std::vector<std::string> args = {file_.input, file_.result};
    args.insert(args.end(), line_.arguments.begin(), line_.arguments.end());
    args.insert(args.end(), line_.switches.begin(), line_.switches.end());
    try {
      Run run(console_, text_, args, *this);
      run_ = &run;
      outcome_.code = body(run);
    } catch (const ExitRequest& request) {
      outcome_.code = request.code;
    }
    run_ = nullptr;
  }

  const Outcome& outcome() const { return outcome_; }

  void open_result(Run& run, WholeFile& result, const FileName& name) override {
    result.set_place_taker(this);
    if (line_.form == Form::kCheck) {
      // Only compared with the file: kept in memory.
      check_fd_ = ::memfd_create("kv-check", MFD_CLOEXEC);
      if (check_fd_ < 0) run.refuse_to_open(name, errno);
      result.open_descriptor(check_fd_);
      return;
    }
    if (!result.open(name.typed)) run.refuse_to_open(name, errno);
  }

  bool take_message(const std::string& message, bool failure) override {
    if (failure)
      outcome_.failure = message;
    else
      outcome_.warnings.push_back(message);
    return true;
  }

  // The result is complete and on the disk: it takes its place when the
  // batch comes to it, where it changes anything.
  bool take_place(WholeFile& result) override {
    const int fd =
        line_.form == Form::kCheck ? check_fd_ : result.result_descriptor();
    outcome_.changed = fd < 0 || !holds_file(fd, file_.input);
    if (line_.form == Form::kCheck) return true;
    if (line_.form == Form::kInPlace && !outcome_.changed) return true;
    if (file_.backup) prepare_backup();
    bool backup_failed = false;
    const bool placed = turns_.in_turn(index_, [&] {
      if (backup_ && !backup_->put_in_place()) {
        backup_failed = true;
        return false;
      }
      return result.put_in_place();
    });
    if (backup_failed) run_->fail_to_write(backup_name(), backup_->error());
    return placed;
  }

 private:
  FileName backup_name() const { return named(*file_.backup); }

  // The old file, copied whole into its backup, which takes its place just
  // before the new one takes the file's, with the old file's permissions.
  void prepare_backup() {
    const FileName name = backup_name();
    const int old = ::open(file_.input.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (old < 0 || ::fstat(old, &status) != 0) {
      const int reason = errno;
      if (old >= 0) ::close(old);
      run_->fail_to_read(run_->file(0), reason);
    }
    WholeFile& backup = backup_.emplace(text_.temporary_name);
    backup.set_mode(status.st_mode & 0777);
    if (!backup.open(name.typed)) {
      const int reason = errno;
      ::close(old);
      run_->fail_to_open(name, reason);
    }
    std::vector<char> block(65536);
    int reason = 0;
    for (;;) {
      const ssize_t got = ::read(old, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) reason = errno;
      if (got <= 0) break;
      if (!backup.write_file_text(
              {block.data(), static_cast<std::size_t>(got)}))
        break;
    }
    ::close(old);
    if (reason != 0) run_->fail_to_read(run_->file(0), reason);
    if (!backup.finish_without_end_marker() || !backup.prepare_replacement())
      run_->fail_to_write(name, backup.error());
  }

  const ProgramText& text_;
  const CommandLine& line_;
  const PlannedFile& file_;
  const std::size_t index_;
  Turns& turns_;
  Console console_;  // the run's screen, never drawn
  Run* run_ = nullptr;
  Outcome outcome_;
  int check_fd_ = -1;
  std::optional<WholeFile> backup_;
};

// The program's own checks of its arguments, once for the batch: the run
// over the first file ends where it would open its input.  A refusal is
// shown and ends the batch, as it ends a run over two names.
struct ArgumentsChecked {};

class ArgumentCheck final : public FileInBatch {
 public:
  void before_opening() override { throw ArgumentsChecked{}; }
  void open_result(Run&, WholeFile&, const FileName&) override {
    throw ArgumentsChecked{};
  }
  bool take_message(const std::string&, bool) override { return false; }
};

void check_own_arguments(Console& console, const ProgramText& text,
                         const CommandLine& line,
                         const std::function<int(Run&)>& body) {
  std::vector<std::string> args = {line.files[0], line.files[0]};
  args.insert(args.end(), line.arguments.begin(), line.arguments.end());
  args.insert(args.end(), line.switches.begin(), line.switches.end());
  ArgumentCheck check;
  try {
    Run run(console, text, args, check);
    body(run);
  } catch (const ArgumentsChecked&) {
  }
}

// --to's directory must be there: the batch does not make it.
void check_directory(Console& console, const ProgramText& text,
                     const std::string& directory) {
  struct stat status;
  int reason = 0;
  if (::stat(directory.c_str(), &status) != 0)
    reason = errno;
  else if (!S_ISDIR(status.st_mode))
    reason = ENOTDIR;
  if (reason == 0) return;
  console.error(with_reason(format(text.messages.cant_open, '\a',
                                   visible(named(directory).shown).c_str()),
                            reason));
  end_run(1);
}

void write_to_standard_output(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// How the files came out.
struct Tally {
  std::size_t changed = 0, unchanged = 0, failed = 0;
};

// The lines of one file, once its run has ended; counts it.
void tell(Console& console, const CommandLine& line, const PlannedFile& file,
          const Outcome& outcome, Tally& tally) {
  const std::string name = visible_on_one_line(file.input) + ": ";
  for (const std::string& warning : outcome.warnings)
    console.error(name + one_line(warning));
  if (outcome.code != 0) {
    ++tally.failed;
    console.error(name + one_line(outcome.failure));
    return;
  }
  ++(outcome.changed ? tally.changed : tally.unchanged);
  if (line.form == Form::kCheck && outcome.changed)
    console.error(name + "WOULD BE CHANGED");
  else if (!line.quiet)
    console.error(name + "NO ERRORS DETECTED");
}

std::string summary(const CommandLine& line, const Tally& tally) {
  return format(line.form == Form::kCheck
                    ? "FILES THAT WOULD CHANGE: %zu   UNCHANGED: %zu   "
                      "FAILED: %zu"
                    : "FILES CHANGED: %zu   UNCHANGED: %zu   FAILED: %zu",
                tally.changed, tally.unchanged, tally.failed);
}

// Ends the workers' waits when the batch ends early (the workers are joined
// only after it).
class AbandonOnExit {
 public:
  explicit AbandonOnExit(Turns& turns) : turns_(turns) {}
  ~AbandonOnExit() { turns_.abandon(); }
  AbandonOnExit(const AbandonOnExit&) = delete;
  AbandonOnExit& operator=(const AbandonOnExit&) = delete;

 private:
  Turns& turns_;
};

}  // namespace

int run_batch(Console& console, const ProgramText& text,
              const CommandLine& line, const std::function<int(Run&)>& body) {
  if (line.form == Form::kToDirectory)
    check_directory(console, text, line.directory);
  check_own_arguments(console, text, line, body);
  const std::vector<PlannedFile> plan = plan_files(text, line);

  const bool progress_shown = !line.quiet && stdout_takes_progress_line();
  ProgressLine progress(write_to_standard_output, text.name, plan.size(),
                        terminal_columns());
  note_batch_run(progress_shown);
  learn_umask();
  const std::size_t threads = worker_count(kMostFileThreads);
  const std::size_t most_in_hand =
      std::clamp<std::size_t>(2 * (threads + 1), 1, kMostFilesInHand);

  Tally tally;
  std::vector<std::unique_ptr<FileRun>> runs(plan.size());
  if (progress_shown) progress.show(0, plan[0].input);
  Turns turns(plan.size(), most_in_hand, [&](std::size_t i) {
    progress.clear();
    tell(console, line, plan[i], runs[i]->outcome(), tally);
    runs[i].reset();
    if (progress_shown && i + 1 < plan.size())
      progress.show(i + 1, plan[i + 1].input);
  });
  const auto work = [&] {
    while (const std::optional<std::size_t> i = turns.take()) {
      runs[*i] = std::make_unique<FileRun>(text, line, plan[*i], *i, turns);
      runs[*i]->run(body);
      turns.done(*i);
    }
  };
  WorkerThreads workers(threads);
  const AbandonOnExit abandon(turns);
  for (std::size_t i = 0; i < threads; ++i) workers.run(work);
  // The thread that takes the interrupts works on files too.
  work();
  turns.wait_for_all();
  progress.clear();
  if (!line.quiet) console.error(summary(line, tally));
  const bool any_to_change = line.form == Form::kCheck && tally.changed > 0;
  return tally.failed > 0 || any_to_change ? 1 : 0;
}

}  // namespace kv
