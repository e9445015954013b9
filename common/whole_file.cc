#include "common/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace kv {

namespace {

// Enough for a directory that someone has filled with names of ours; past
// that we give up rather than search without end.
constexpr int kMaxSuffix = 999;

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool name_is_taken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The permissions a file created now would get.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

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
  return target;
}

std::optional<std::string> create_temporary_file(ResultFile& file,
                                                 const std::string& directory,
                                                 const std::string& base) {
  const std::string first = directory + base;
  for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
    const std::string path =
        suffix == 0 ? first : first + '.' + std::to_string(suffix);
    if (file.create_new(path)) return path;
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

bool replace_target(const Target& target, const std::string& temporary) {
  // Both are best efforts: without them the result is still complete,
  // only owned by the user who ran the program, and readable by that user.
  if (target.exists &&
      (target.owner != ::geteuid() || target.group != ::getegid()))
    std::ignore = ::chown(temporary.c_str(), target.owner, target.group);
  std::ignore = ::chmod(temporary.c_str(), target.mode & 07777);
  return std::rename(temporary.c_str(), target.path.c_str()) == 0;
}

bool WholeFile::open(const std::string& path) {
  const std::optional<Target> target = locate_target(path);
  if (!target) {
    // A link that leads nowhere yet: creating the file it names, as
    // opening it would, is all that can be done.
    return file_.create(path);
  }
  target_ = *target;
  if (!target_.regular) return file_.create(target_.path);
  const std::optional<std::string> temporary =
      create_temporary_file(file_, target_.directory, base_);
  if (!temporary) return false;
  temporary_ = *temporary;
  guard_.emplace(temporary_);
  return true;
}

void WholeFile::open_standard_output() { file_.attach(::dup(STDOUT_FILENO)); }

bool WholeFile::replace() {
  if (temporary_.empty()) return true;
  if (!replace_target(target_, temporary_)) {
    error_ = errno;
    return false;
  }
  guard_->release();
  temporary_.clear();
  return true;
}

}  // namespace kv
