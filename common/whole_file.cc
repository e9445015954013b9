#include "common/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

std::optional<Target> locate_target(const std::string& typed) {
  struct stat st;
  if (::lstat(typed.c_str(), &st) != 0) return std::nullopt;
  Target target;
  target.path = typed;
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
  target.regular = S_ISREG(st.st_mode);
  target.mode = st.st_mode;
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
    if (!name_is_taken(path)) return std::nullopt;
  }
  return std::nullopt;
}

bool replace_target(const Target& target, const std::string& temporary) {
  // Both are best efforts: without them the result is still complete,
  // only owned by the user who ran the program, and readable by that user.
  if (target.owner != ::geteuid() || target.group != ::getegid())
    std::ignore = ::chown(temporary.c_str(), target.owner, target.group);
  std::ignore = ::chmod(temporary.c_str(), target.mode & 0777);
  return std::rename(temporary.c_str(), target.path.c_str()) == 0;
}

bool WholeFile::open(const std::string& target_path) {
  const std::optional<Target> target = locate_target(target_path);
  if (!target) return false;
  target_ = *target;
  if (!target_.regular) return file_.create(target_.path);
  const std::optional<std::string> path =
      create_temporary_file(file_, target_.directory, base_);
  if (!path) return false;
  temporary_ = *path;
  guard_.emplace(temporary_);
  return true;
}

bool WholeFile::replace() {
  if (temporary_.empty()) return true;
  if (!replace_target(target_, temporary_)) return false;
  guard_->release();
  return true;
}

}  // namespace kv
