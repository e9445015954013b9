#include "common/whole_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

namespace kv {

namespace {

// Enough for a directory that someone has filled with names of ours; past
// that we give up rather than search without end.
constexpr int kMaxSuffix = 999;

// As many links as the system follows in one name.
constexpr int kMostLinks = 40;

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The directory as a name the system takes: "." for the current one.
std::string openable(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

bool name_is_taken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The umask that learn_umask kept, or -1.
std::atomic<int> g_learnt_umask{-1};

// The permissions a file created now would get.  The umask is told only by
// setting it: where threads create files, it is learnt once, before them,
// for none of their files to be made without it meanwhile.
mode_t new_file_mode() {
  const int learnt = g_learnt_umask.load();
  if (learnt >= 0) return 0666 & ~static_cast<mode_t>(learnt);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Tries `take` on `base` in `directory`, then on `base`.1, `base`.2 and so
// on while the name tried is taken; the name that `take` succeeded with.
std::optional<std::string> first_free_name(
    const std::string& directory, const std::string& base,
    const std::function<bool(const std::string&)>& take) {
  const std::string first = directory + base;
  for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
    const std::string path =
        suffix == 0 ? first : first + '.' + std::to_string(suffix);
    if (take(path)) return path;
    // Only a name that is taken sends us on to the next; any other reason
    // (no such directory, no right to create) holds for every name.
    const int reason = errno;
    if (!name_is_taken(path)) {
      errno = reason;
      return std::nullopt;
    }
  }
  errno = EEXIST;
  return std::nullopt;
}

// The number a name of digits alone spells, if it is one.
std::optional<long> number_named(std::string_view digits) {
  long value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() ||
      end != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

// For a link in a directory of open descriptors (/proc/PID/fd or
// /proc/PID/task/TID/fd, which /dev/fd and /proc/self/fd lead to): the
// process and the descriptor it names.
std::optional<std::pair<long, int>> descriptor_named_by(
    const std::string& link) {
  const std::size_t slash = link.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  const std::optional<long> fd =
      number_named(std::string_view(link).substr(name));
  if (!fd) return std::nullopt;
  char* real = ::realpath(openable(link.substr(0, name)).c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  const std::string directory = real;
  std::free(real);
  std::string_view rest(directory);
  if (*fd > INT_MAX || rest.size() < 10 || !rest.starts_with("/proc/") ||
      !rest.ends_with("/fd"))
    return std::nullopt;
  rest = rest.substr(6, rest.size() - 6 - 3);
  const std::string_view process = rest.substr(0, rest.find('/'));
  rest.remove_prefix(process.size());
  if (!rest.empty() &&
      !(rest.starts_with("/task/") && number_named(rest.substr(6)).has_value()))
    return std::nullopt;
  const std::optional<long> pid = number_named(process);
  if (!pid) return std::nullopt;
  return std::pair{*pid, static_cast<int>(*fd)};
}

// What the links of a name lead to, link by link: the descriptor link met
// on the way, if any.  False when the links go round or cannot be read.
struct LinkWalk {
  bool through_descriptor = false;
  int own_descriptor = -1;
};

bool walk_links(const std::string& name, LinkWalk& walk) {
  std::string path = name;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (const auto named = descriptor_named_by(path)) {
      walk.through_descriptor = true;
      if (named->first == ::getpid()) walk.own_descriptor = named->second;
      return true;
    }
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t size = ::readlink(path.c_str(), text.data(), text.size());
    if (size < 0 || static_cast<std::size_t>(size) >= text.size()) return false;
    const std::string leads_to(text.data(), static_cast<std::size_t>(size));
    path = leads_to.starts_with('/') ? leads_to : directory_of(path) + leads_to;
  }
  errno = ELOOP;
  return false;
}

// Whether an unnamed file, once complete, can be given a name: through its
// descriptor's link in /proc, which is the way open to every user.
bool unnamed_files_can_be_named() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

std::string descriptor_link(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// The system's temporary directory, for results made apart from their
// targets.
std::string temporary_directory() {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && *named != '\0' ? named : P_tmpdir;
}

}  // namespace

void learn_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  g_learnt_umask.store(static_cast<int>(mask));
}

std::optional<int> own_descriptor_behind(const std::string& name) {
  LinkWalk walk;
  if (!walk_links(name, walk) || walk.own_descriptor < 0) return std::nullopt;
  return walk.own_descriptor;
}

std::optional<Target> locate_target(const std::string& typed) {
  Target target;
  target.path = typed;
  struct stat st;
  if (::lstat(typed.c_str(), &st) != 0) {
    if (errno != ENOENT) return std::nullopt;
    target.directory = directory_of(typed);
    target.regular = true;
    target.mode = new_file_mode();
    return target;
  }
  if (S_ISLNK(st.st_mode)) {
    // A link to an open descriptor names a file that is open already, as
    // the shell's > opened it; renaming over the file behind it would
    // take the file from under that descriptor.
    LinkWalk walk;
    if (!walk_links(typed, walk)) return std::nullopt;
    if (walk.through_descriptor) {
      if (::stat(typed.c_str(), &st) != 0) return std::nullopt;
      target.exists = true;
      target.descriptor_link = true;
      target.own_descriptor = walk.own_descriptor;
      return target;
    }
    // Renaming over the link would replace the link, not the file that
    // it leads to.
    char* real = ::realpath(typed.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    target.path = real;
    std::free(real);
    if (::stat(target.path.c_str(), &st) != 0) return std::nullopt;
  }
  target.directory = directory_of(target.path);
  target.exists = true;
  target.regular = S_ISREG(st.st_mode);
  target.mode = st.st_mode & 07777;
  target.owner = st.st_uid;
  target.group = st.st_gid;
  target.links = st.st_nlink;
  return target;
}

std::optional<std::string> create_temporary_file(ResultFile& file,
                                                 const std::string& directory,
                                                 const std::string& base) {
  return first_free_name(directory, base, [&](const std::string& path) {
    return file.create_new(path);
  });
}

bool replace_target(const Target& target, const std::string& temporary) {
  // Both are best efforts: without them the result is still complete,
  // only owned by the user who ran the program, and readable by that user.
  if (target.exists &&
      (target.owner != ::geteuid() || target.group != ::getegid()))
    std::ignore = ::chown(temporary.c_str(), target.owner, target.group);
  std::ignore = ::chmod(temporary.c_str(), target.mode & 07777);
  return std::rename(temporary.c_str(), target.path.c_str()) == 0;
}

WholeFile::~WholeFile() {
  if (temporary_fd_ >= 0) ::close(temporary_fd_);
  if (target_fd_ >= 0) ::close(target_fd_);
}

bool WholeFile::open(const std::string& path) {
  const std::optional<Target> target = locate_target(path);
  if (!target) {
    // A link that leads nowhere yet: creating the file it names, as
    // opening it would, is all that can be done.
    return file_.create(path);
  }
  target_ = *target;
  if (mode_) target_.mode = *mode_;
  if (target_.own_descriptor >= 0) {
    open_descriptor(target_.own_descriptor);
    return true;
  }
  if (!target_.regular) return file_.create(target_.path);
  if (target_.exists && !open_target_for_writing()) return false;
  if (!target_.regular) {
    // No longer a plain file since it was looked at: written directly.
    file_.attach(target_fd_);
    target_fd_ = -1;
    return true;
  }
  // A rename would give the name a new file, and leave the other links of
  // the old one with the old text.
  if (target_.links <= 1 && create_temporary()) {
    way_ = Way::kRename;
    if (target_fd_ >= 0) ::close(target_fd_);
    target_fd_ = -1;
    return true;
  }
  // A new file that cannot be created: errno says why.
  if (!target_.exists) return false;
  return create_in_place_temporary();
}

void WholeFile::open_descriptor(int fd) {
  file_.attach(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

// The refusal that the shell's > would give: a file that this user may not
// write (the superuser may write every file that the system lets it) is
// refused, not replaced because its directory happens to allow it.
bool WholeFile::open_target_for_writing() {
  // Not blocking: a FIFO put in the plain file's place meanwhile would
  // wait for a reader here.
  target_fd_ = ::open(target_.path.c_str(),
                      O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (target_fd_ < 0) return false;
  const int flags = ::fcntl(target_fd_, F_GETFL);
  if (flags >= 0) ::fcntl(target_fd_, F_SETFL, flags & ~O_NONBLOCK);
  struct stat st;
  if (::fstat(target_fd_, &st) != 0) return false;
  target_.regular = S_ISREG(st.st_mode);
  target_.mode = mode_ ? *mode_ : st.st_mode & 07777;
  target_.owner = st.st_uid;
  target_.group = st.st_gid;
  target_.links = st.st_nlink;
  return true;
}

bool WholeFile::create_temporary() {
  const bool created =
      (naming_ == TemporaryNaming::kUnnamedWhereAllowed &&
       unnamed_files_can_be_named() && create_unnamed_temporary()) ||
      create_named_temporary();
  if (created && keep_descriptor() && give_temporary_the_owner()) return true;
  const int reason = errno;
  if (created) drop_temporary();
  errno = reason;
  return false;
}

bool WholeFile::create_unnamed_temporary() {
  const int fd = ::open(openable(target_.directory).c_str(),
                        O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  file_.attach(fd);
  unnamed_ = true;
  return true;
}

// The file and the guard that removes it come into being together: an
// interrupt in between would leave the file behind.
bool WholeFile::create_named_temporary() {
  const InterruptsHeld held;
  const std::optional<std::string> temporary =
      create_temporary_file(file_, target_.directory, base_);
  if (!temporary) return false;
  temporary_ = *temporary;
  guard_.emplace(temporary_);
  return true;
}

// A file of someone else's, or of a group the new one cannot have, would
// change hands in a rename: it is written in place instead.  (That is also
// the file that a directory with the sticky bit, such as /tmp, would not
// let us rename over.)
bool WholeFile::give_temporary_the_owner() {
  if (!target_.exists) return true;
  const uid_t owner = target_.owner == ::geteuid() ? uid_t(-1) : target_.owner;
  const gid_t group = target_.group == ::getegid() ? gid_t(-1) : target_.group;
  if (owner == uid_t(-1) && group == gid_t(-1)) return true;
  return ::fchown(temporary_fd_, owner, group) == 0;
}

void WholeFile::drop_temporary() {
  std::ignore = file_.close();
  if (temporary_fd_ >= 0) ::close(temporary_fd_);
  temporary_fd_ = -1;
  unnamed_ = false;
  if (guard_) guard_->remove();
  guard_.reset();
  temporary_.clear();
}

// The complete result is made apart, where it needs no name: in the
// system's temporary directory, or in memory when that takes no unnamed
// file.
bool WholeFile::create_in_place_temporary() {
  int fd = ::open(temporary_directory().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                  0600);
  if (fd < 0) fd = ::memfd_create("kv-result", MFD_CLOEXEC);
  if (fd < 0) return false;
  file_.attach(fd);
  way_ = Way::kInPlace;
  if (keep_descriptor()) return true;
  const int reason = errno;
  std::ignore = file_.close();
  errno = reason;
  return false;
}

bool WholeFile::keep_descriptor() {
  temporary_fd_ = ::fcntl(file_.descriptor(), F_DUPFD_CLOEXEC, 0);
  return temporary_fd_ >= 0;
}

bool WholeFile::failed(int reason) {
  error_ = reason;
  return false;
}

// A machine crash must not leave an old text's name on a file whose new
// text never reached the disk: the text goes there before the rename over
// an existing target.  A new target has no old text to lose, and is not
// waited for: a thousand files flushed one by one took ten times as long
// as copying them (a crash may leave such a result empty or cut short).
// Its permissions are given now, off the thread that puts results in
// their places.  A result written in place needs its room first: a full
// disk found halfway would leave the target part new, part old.
bool WholeFile::prepare_replacement() {
  switch (way_) {
    case Way::kDirect:
      return true;
    case Way::kRename:
      if (target_.exists && ::fsync(temporary_fd_) != 0) return failed(errno);
      if (!target_.exists && unnamed_)
        std::ignore = ::fchmod(temporary_fd_, target_.mode & 07777);
      return true;
    case Way::kInPlace: {
      struct stat st;
      if (::fstat(temporary_fd_, &st) != 0) return failed(errno);
      if (st.st_size > 0 &&
          ::fallocate(target_fd_, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 &&
          (errno == ENOSPC || errno == EDQUOT))
        return failed(errno);
      return true;
    }
  }
  return true;
}

bool WholeFile::take_place() {
  if (taker_ != nullptr) return taker_->take_place(*this);
  return put_in_place();
}

bool WholeFile::put_in_place() {
  switch (way_) {
    case Way::kDirect:
      return true;
    case Way::kRename:
      if (unnamed_ && !target_.exists && link_unnamed_to_target()) break;
      if (unnamed_ && !name_unnamed_temporary()) return failed(errno);
      if (!replace_target(target_, temporary_)) {
        const int reason = errno;
        if (unnamed_) ::unlink(temporary_.c_str());
        return failed(reason);
      }
      if (guard_) guard_->release();
      temporary_.clear();
      break;
    case Way::kInPlace:
      if (!write_in_place()) return failed(errno);
      break;
  }
  note_results_in_place();
  return true;
}

bool WholeFile::replace() {
  if (!prepare_replacement()) return false;
  // A place taker holds the interrupts off where the result takes its
  // place.
  if (taker_ != nullptr) return take_place();
  const InterruptsHeld held;
  return put_in_place();
}

// The complete file gets its temporary name only now, with interrupts held
// off until it has been renamed over the target.
bool WholeFile::name_unnamed_temporary() {
  const std::string link = descriptor_link(temporary_fd_);
  const std::optional<std::string> name =
      first_free_name(target_.directory, base_, [&](const std::string& path) {
        return ::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(),
                        AT_SYMLINK_FOLLOW) == 0;
      });
  if (!name) return false;
  temporary_ = *name;
  return true;
}

// A new target takes the complete unnamed file under its own name in one
// step, as a rename would put it there.  False when that name has been
// taken meanwhile (or the link fails): the rename way then replaces it.
bool WholeFile::link_unnamed_to_target() {
  return ::linkat(AT_FDCWD, descriptor_link(temporary_fd_).c_str(), AT_FDCWD,
                  target_.path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Copies the temporary file's bytes from `from` up to `to` into the target,
// at the same places.
bool WholeFile::copy_to_target(off_t from, off_t to) {
  std::vector<char> block(65536);
  for (off_t at = from; at < to;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<off_t>(to - at, off_t(block.size())));
    const ssize_t got = ::pread(temporary_fd_, block.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(got)) {
      const ssize_t put =
          ::pwrite(target_fd_, block.data() + done,
                   static_cast<std::size_t>(got) - done, at + off_t(done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (put == 0) errno = EIO;
        return false;
      }
      done += static_cast<std::size_t>(put);
    }
    at += got;
  }
  return true;
}

// The new text goes over the old one, the rest of the old text is cut off,
// and all of it reaches the disk before the run reports success.  The part
// past the old text's end is written first: it takes all the room that the
// file grows by, and when there is none, cutting the file back to its old
// length leaves the old text whole.
bool WholeFile::write_in_place() {
  struct stat old_text, new_text;
  if (::fstat(target_fd_, &old_text) != 0 ||
      ::fstat(temporary_fd_, &new_text) != 0)
    return false;
  const off_t old_size = old_text.st_size, new_size = new_text.st_size;
  if (new_size > old_size && !copy_to_target(old_size, new_size)) {
    const int reason = errno;
    std::ignore = ::ftruncate(target_fd_, old_size);
    errno = reason;
    return false;
  }
  return copy_to_target(0, std::min(old_size, new_size)) &&
         ::ftruncate(target_fd_, new_size) == 0 && ::fsync(target_fd_) == 0;
}

}  // namespace kv
