// The files of the trim pass: the temporary file beside the output, and
// putting the finished result in place of the output in one step, so that
// the output holds either the whole old text or the whole new one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace kv {
class ResultFile;
}

namespace kv::plain {

inline constexpr char kTemporaryName[] = "$$kvplan.$$$";

// The file that the output name leads to.
struct OutputFile {
  std::string path;       // the name as typed, or the target of a link
  std::string directory;  // its directory: empty, or ending in '/'
  bool regular = false;   // a plain file, which can be replaced by rename
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Follows a link to the file it names; nothing when there is no file.
std::optional<OutputFile> locate_output(const std::string& typed);

// Creates the temporary file in `directory` (empty: the current one) and
// returns its path: "$$kvplan.$$$", or when a file or link of that name
// exists, the first free one of "$$kvplan.$$$.1", ".2" and so on.  Whatever
// stands under a taken name is never opened or followed.  Nothing when no
// name could be created.
std::optional<std::string> create_temporary_file(ResultFile& file,
                                                 const std::string& directory);

// Gives the finished temporary file the output's owner and permissions (as
// far as allowed) and renames it over the output file.  False when the
// rename fails; the output is then unchanged.
bool replace_output(const OutputFile& output, const std::string& temporary);

}  // namespace kv::plain
