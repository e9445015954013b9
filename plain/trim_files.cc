#include "plain/trim_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "common/files.h"

namespace kv::plain {

namespace {

// Enough for a directory that someone has filled with names of ours; past
// that the pass gives up rather than search without end.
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

std::optional<OutputFile> locate_output(const std::string& typed) {
  struct stat st;
  if (::lstat(typed.c_str(), &st) != 0) return std::nullopt;
  OutputFile output;
  output.path = typed;
  if (S_ISLNK(st.st_mode)) {
    // Renaming over the link would replace the link, not the file that
    // pass 2 wrote through it.
    char* target = ::realpath(typed.c_str(), nullptr);
    if (target == nullptr) return std::nullopt;
    output.path = target;
    std::free(target);
    if (::stat(output.path.c_str(), &st) != 0) return std::nullopt;
  }
  output.directory = directory_of(output.path);
  output.regular = S_ISREG(st.st_mode);
  output.mode = st.st_mode;
  output.owner = st.st_uid;
  output.group = st.st_gid;
  return output;
}

std::optional<std::string> create_temporary_file(ResultFile& file,
                                                 const std::string& directory) {
  const std::string base = directory + kTemporaryName;
  for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
    const std::string path =
        suffix == 0 ? base : base + '.' + std::to_string(suffix);
    if (file.create_new(path)) return path;
    // Only a name that is taken sends us on to the next; any other reason
    // (no such directory, no right to create) holds for every name.
    if (!name_is_taken(path)) return std::nullopt;
  }
  return std::nullopt;
}

bool replace_output(const OutputFile& output, const std::string& temporary) {
  // Both are best efforts: without them the result is still complete,
  // only owned by the user who ran the pass, and readable by that user.
  if (output.owner != ::geteuid() || output.group != ::getegid())
    std::ignore = ::chown(temporary.c_str(), output.owner, output.group);
  std::ignore = ::chmod(temporary.c_str(), output.mode & 0777);
  return std::rename(temporary.c_str(), output.path.c_str()) == 0;
}

}  // namespace kv::plain
