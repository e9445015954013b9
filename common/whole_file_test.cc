#include "common/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using test::file_bytes;
using test::write_bytes;

struct Scratch : test::ScratchDir {
  fs::path dir{path()};
  std::string at(const std::string& name) const { return file(name); }
  // The slash at the end is needed: create_temporary_file puts the directory and the base name
  // together with nothing between them.
  std::string dir_name() const { return path() + "/"; }
};

TEST(TemporaryFile, TakesTheFixedNameWhenFree) {
  Scratch s;
  ResultFile file;
  EXPECT_EQ(create_temporary_file(file, s.dir_name(), "$$kvplan.$$$"),
            s.at("$$kvplan.$$$"));
  EXPECT_TRUE(file.close());
  EXPECT_TRUE(fs::is_regular_file(s.at("$$kvplan.$$$")));
}

TEST(TemporaryFile, NeverTouchesAFileOrLinkUnderATakenName) {
  Scratch s;
  write_bytes(s.at("$$kvplan.$$$"), "someone's file");
  write_bytes(s.at("victim"), "precious");
  fs::create_symlink(s.at("victim"), s.at("$$kvplan.$$$.1"));
  // A link that leads nowhere still counts as a taken name, because the check uses lstat. With
  // stat the name would look free after the failed creation, and the search would stop there with
  // no file instead of going on to .3.
  fs::create_symlink(s.at("nowhere"), s.at("$$kvplan.$$$.2"));

  ResultFile file;
  const auto path = create_temporary_file(file, s.dir_name(), "$$kvplan.$$$");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, s.at("$$kvplan.$$$.3"));
  EXPECT_TRUE(file.write("10 X\n"));
  EXPECT_TRUE(file.finish());

  EXPECT_EQ(file_bytes(s.at("$$kvplan.$$$")), "someone's file");
  EXPECT_EQ(file_bytes(s.at("victim")), "precious");
  EXPECT_TRUE(fs::is_symlink(s.at("$$kvplan.$$$.1")));
  // This file would exist now if creating the temporary file had followed the link.
  EXPECT_FALSE(fs::exists(s.at("nowhere")));
  EXPECT_EQ(file_bytes(*path), "10 X\r\n\x1a");
}

TEST(TemporaryFile, NothingWhenTheDirectoryIsMissing) {
  Scratch s;
  ResultFile file;
  // The search ends at the first name here: creation fails, lstat finds nothing under that name,
  // and so no later suffix is tried.
  EXPECT_EQ(create_temporary_file(file, s.at("missing") + "/", "$$kvplan.$$$"),
            std::nullopt);
}

TEST(Target, ItsDirectoryHoldsTheTemporaryFile) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "x");
  ::chmod(s.at("OUT.BAS").c_str(), 0640);
  const auto target = locate_target(s.at("OUT.BAS"));
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->path, s.at("OUT.BAS"));
  EXPECT_EQ(target->directory, s.dir_name());
  EXPECT_TRUE(target->regular);
  EXPECT_EQ(target->mode & 0777, 0640u);
}

TEST(Target, ANameWithoutDirectoryIsInTheCurrentOne) {
  Scratch s;
  const fs::path before = fs::current_path();
  fs::current_path(s.dir);
  write_bytes("OUT.BAS", "x");
  const auto target = locate_target("OUT.BAS");
  // The current directory belongs to the whole process, so it is put back before the first ASSERT,
  // which could leave the test early.
  fs::current_path(before);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->path, "OUT.BAS");
  EXPECT_EQ(target->directory, "");
}

TEST(Target, ALinkLeadsToItsTarget) {
  Scratch s;
  fs::create_directory(s.dir / "real");
  write_bytes(s.at("real/OUT.BAS"), "x");
  fs::create_symlink(s.at("real/OUT.BAS"), s.at("LINK.BAS"));
  const auto target = locate_target(s.at("LINK.BAS"));
  ASSERT_TRUE(target.has_value());
  // locate_target resolves a link with realpath, which also resolves links higher up in the path,
  // so the result is compared with the canonical path and not with the scratch name.
  EXPECT_EQ(fs::path(target->path), fs::canonical(s.at("real/OUT.BAS")));
  EXPECT_EQ(fs::path(target->directory),
            fs::canonical(s.dir / "real").string() + "/");
}

TEST(Target, AMissingFileIsANewRegularOne) {
  Scratch s;
  const auto target = locate_target(s.at("NONE.BAS"));
  ASSERT_TRUE(target.has_value());
  EXPECT_FALSE(target->exists);
  EXPECT_TRUE(target->regular);
  EXPECT_EQ(target->directory, s.dir_name());
}

TEST(Target, NothingWhereNoFileCanBe) {
  Scratch s;
  write_bytes(s.at("FILE"), "x");
  // A path through a plain file fails with ENOTDIR. Only ENOENT is taken to mean a new file.
  EXPECT_EQ(locate_target(s.at("FILE/OUT.BAS")), std::nullopt);
  fs::create_symlink(s.at("nowhere"), s.at("DANGLING.BAS"));
  // Here lstat succeeds on the link itself, and it is realpath that fails.
  EXPECT_EQ(locate_target(s.at("DANGLING.BAS")), std::nullopt);
}

TEST(ReplaceTarget, TheResultTakesTheOutputsPermissions) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "old");
  ::chmod(s.at("OUT.BAS").c_str(), 0604);
  // The new file starts with other permissions than the target. A rename keeps the mode of the
  // file it moves, so 0604 at the end shows that replace_target set it beforehand.
  write_bytes(s.at("new"), "new");
  ::chmod(s.at("new").c_str(), 0600);
  const auto target = locate_target(s.at("OUT.BAS"));
  ASSERT_TRUE(target.has_value());
  EXPECT_TRUE(replace_target(*target, s.at("new")));
  EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "new");
  EXPECT_FALSE(fs::exists(s.at("new")));
  struct stat st;
  ASSERT_EQ(::stat(s.at("OUT.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// Whether this directory's file system makes files without a name, which a
// result replaced by rename is made in wherever it can.
bool makes_unnamed_files(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return ::access("/proc/self/fd", X_OK) == 0;
}

const TemporaryNaming kNamings[] = {TemporaryNaming::kUnnamedWhereAllowed,
                                    TemporaryNaming::kNamed};

std::string naming_name(TemporaryNaming naming) {
  return naming == TemporaryNaming::kNamed ? "named" : "unnamed";
}

// A temporary file under a name is there to be seen while the result is
// written; one without a name shows nothing, not even to a run that is
// killed, until the complete result takes its place.
TEST(WholeFile, TheTargetChangesOnlyWhenTheResultIsComplete) {
  for (const TemporaryNaming naming : kNamings) {
    SCOPED_TRACE(naming_name(naming));
    Scratch s;
    const bool unnamed =
        naming != TemporaryNaming::kNamed && makes_unnamed_files(s.path());
    write_bytes(s.at("OUT.BAS"), "old");
    {
      WholeFile file("$$kvtest.$$$", naming);
      ASSERT_TRUE(file.open(s.at("OUT.BAS")));
      EXPECT_TRUE(file.write("10 NEW\n"));
      EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "old");
      EXPECT_EQ(s.temporary_files().size(), unnamed ? 0u : 1u);
      EXPECT_EQ(s.list().size(), unnamed ? 1u : 2u);
      EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "10 NEW\r\n\x1a");
    EXPECT_EQ(s.list(), std::vector<std::string>{"OUT.BAS"});
  }
}

TEST(WholeFile, AResultNotCommittedLeavesNothingBehind) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "old");
  {
    // Both writers use one base name in one directory, so the second gets the name with .1. One is
    // dropped in the middle of writing and the other after finish, which completes the temporary
    // file but does not put it in the target's place.
    WholeFile old_target("$$kvtest.$$$"), new_target("$$kvtest.$$$");
    ASSERT_TRUE(old_target.open(s.at("OUT.BAS")));
    ASSERT_TRUE(new_target.open(s.at("NEW.BAS")));
    EXPECT_TRUE(old_target.write("10 NEW\n"));
    EXPECT_TRUE(new_target.finish());
  }
  EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "old");
  EXPECT_FALSE(fs::exists(s.at("NEW.BAS")));
  EXPECT_TRUE(s.temporary_files().empty());
}

TEST(WholeFile, ANewTargetGetsTheModeOfANewFile) {
  Scratch s;
  // The mask must be set before open, which works out the mode of a new target: 0666 without the
  // bits of 027 is 0640. It holds for the whole process and is restored after the block.
  const mode_t mask = ::umask(027);
  {
    WholeFile file("$$kvtest.$$$");
    ASSERT_TRUE(file.open(s.at("NEW.BAS")));
    EXPECT_FALSE(fs::exists(s.at("NEW.BAS")));
    EXPECT_TRUE(file.commit());
  }
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(s.at("NEW.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing was written, so the file holds the end marker alone.
  EXPECT_EQ(file_bytes(s.at("NEW.BAS")), "\x1a");
}

TEST(WholeFile, KeepsTheTargetsPermissionsAndLink) {
  Scratch s;
  fs::create_directory(s.dir / "real");
  write_bytes(s.at("real/OUT.BAS"), "old");
  ::chmod(s.at("real/OUT.BAS").c_str(), 0604);
  fs::create_symlink(s.at("real/OUT.BAS"), s.at("LINK.BAS"));
  {
    WholeFile file("$$kvtest.$$$");
    ASSERT_TRUE(file.open(s.at("LINK.BAS")));
    EXPECT_TRUE(file.write("10 X\n"));
    EXPECT_TRUE(file.commit());
  }
  EXPECT_TRUE(fs::is_symlink(s.at("LINK.BAS")));
  EXPECT_EQ(file_bytes(s.at("real/OUT.BAS")), "10 X\r\n\x1a");
  struct stat st;
  ASSERT_EQ(::stat(s.at("real/OUT.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  // The temporary file is made beside the real file, not beside the link, which keeps the rename
  // within one directory. After the commit no trace of it may be left there.
  for (const auto& entry : fs::directory_iterator(s.dir / "real"))
    EXPECT_EQ(entry.path().filename(), "OUT.BAS");
}

TEST(WholeFile, LeavesTakenTemporaryNamesAlone) {
  for (const TemporaryNaming naming : kNamings) {
    SCOPED_TRACE(naming_name(naming));
    Scratch s;
    write_bytes(s.at("$$kvtest.$$$"), "someone's file");
    write_bytes(s.at("victim"), "precious");
    fs::create_symlink(s.at("victim"), s.at("$$kvtest.$$$.1"));
    {
      WholeFile file("$$kvtest.$$$", naming);
      ASSERT_TRUE(file.open(s.at("OUT.BAS")));
      if (naming == TemporaryNaming::kNamed) {
        EXPECT_EQ(file.temporary_path(), s.at("$$kvtest.$$$.2"));
      }
      EXPECT_TRUE(file.write("10 X\n"));
      EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(file_bytes(s.at("$$kvtest.$$$")), "someone's file");
    EXPECT_TRUE(fs::is_symlink(s.at("$$kvtest.$$$.1")));
    EXPECT_EQ(file_bytes(s.at("victim")), "precious");
    EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "10 X\r\n\x1a");
    EXPECT_EQ(s.temporary_files(),
              (std::vector<std::string>{"$$kvtest.$$$", "$$kvtest.$$$.1"}));
  }
}

// A named temporary file needs its name at once; an unnamed one only when
// it is complete, and then the target stays as it was.
TEST(WholeFile, CannotTakeItsPlaceWithoutAFreeName) {
  for (const TemporaryNaming naming : kNamings) {
    SCOPED_TRACE(naming_name(naming));
    Scratch s;
    const bool unnamed =
        naming != TemporaryNaming::kNamed && makes_unnamed_files(s.path());
    write_bytes(s.at("$$kvtest.$$$"), "");
    for (int n = 1; n <= 999; ++n)
      write_bytes(s.at("$$kvtest.$$$." + std::to_string(n)), "");
    // The unnamed file needs a name to be renamed over an old text (a new
    // target takes it under its own name: ANewTargetNeedsNoTemporaryName).
    if (unnamed) write_bytes(s.at("OUT.BAS"), "old\r\n");
    WholeFile file("$$kvtest.$$$", naming);
    EXPECT_EQ(file.open(s.at("OUT.BAS")), unnamed);
    if (unnamed) {
      EXPECT_TRUE(file.write("10 X\n"));
      EXPECT_FALSE(file.commit());
      EXPECT_EQ(file.error(), EEXIST);
      EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "old\r\n");
    } else {
      EXPECT_FALSE(fs::exists(s.at("OUT.BAS")));
    }
    EXPECT_EQ(s.list().size(), unnamed ? 1001u : 1000u);
  }
}

// A new target takes the complete unnamed file under its own name: it
// needs no name of ours on the way.
TEST(WholeFile, ANewTargetNeedsNoTemporaryName) {
  Scratch s;
  if (!makes_unnamed_files(s.path())) GTEST_SKIP() << "no unnamed files here";
  write_bytes(s.at("$$kvtest.$$$"), "");
  for (int n = 1; n <= 999; ++n)
    write_bytes(s.at("$$kvtest.$$$." + std::to_string(n)), "");
  WholeFile file("$$kvtest.$$$");
  ASSERT_TRUE(file.open(s.at("NEW.BAS")));
  EXPECT_TRUE(file.write("10 X\n"));
  EXPECT_TRUE(file.commit());
  EXPECT_EQ(file_bytes(s.at("NEW.BAS")), "10 X\r\n\x1a");
  EXPECT_EQ(s.list().size(), 1001u);
}

TEST(WholeFile, CannotBeOpenedInAMissingDirectory) {
  Scratch s;
  WholeFile file("$$kvtest.$$$");
  EXPECT_FALSE(file.open(s.at("missing/OUT.BAS")));
  // The missing directory first looks like a new target, since lstat gives ENOENT for it too.
  // Creating the temporary file then fails, and its errno is kept across the later lstat.
  EXPECT_EQ(errno, ENOENT);
}

struct InPlaceCase {
  const char* what;
  std::string old_text;
};

// A rename would give the name a new file and leave the other links with
// the old text: the result is written into the file itself.
TEST(WholeFile, WritesAFileWithMoreLinksInPlace) {
  const InPlaceCase cases[] = {
      {"longer old text", std::string(100000, 'o')},
      {"shorter old text", "o"},
      {"empty old text", ""},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    write_bytes(s.at("H1.BAS"), c.old_text);
    ::chmod(s.at("H1.BAS").c_str(), 0604);
    ASSERT_EQ(::link(s.at("H1.BAS").c_str(), s.at("H2.BAS").c_str()), 0);
    struct stat before;
    ASSERT_EQ(::stat(s.at("H1.BAS").c_str(), &before), 0);
    {
      WholeFile file("$$kvtest.$$$");
      ASSERT_TRUE(file.open(s.at("H2.BAS")));
      EXPECT_TRUE(file.writes_in_place());
      EXPECT_TRUE(file.write("10 NEW\n"));
      EXPECT_EQ(file_bytes(s.at("H1.BAS")), c.old_text);
      EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(file_bytes(s.at("H1.BAS")), "10 NEW\r\n\x1a");
    struct stat after;
    ASSERT_EQ(::stat(s.at("H2.BAS").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 0777, 0604u);
    EXPECT_EQ(s.list(), (std::vector<std::string>{"H1.BAS", "H2.BAS"}));
  }
}

// A result written in place that is not committed leaves the file as it
// was: the text is made apart from it.
TEST(WholeFile, AResultInPlaceNotCommittedLeavesTheFileAlone) {
  Scratch s;
  write_bytes(s.at("H1.BAS"), "old");
  ASSERT_EQ(::link(s.at("H1.BAS").c_str(), s.at("H2.BAS").c_str()), 0);
  {
    WholeFile file("$$kvtest.$$$");
    ASSERT_TRUE(file.open(s.at("H2.BAS")));
    EXPECT_TRUE(file.write("10 NEW\n"));
    EXPECT_TRUE(file.finish());
  }
  EXPECT_EQ(file_bytes(s.at("H1.BAS")), "old");
  EXPECT_EQ(s.list(), (std::vector<std::string>{"H1.BAS", "H2.BAS"}));
}

// A file written in place that cannot grow by what the new text needs (no
// room, a quota, a limit on its size) keeps its old text whole.
TEST(WholeFile, AResultInPlaceWithoutRoomLeavesTheFileAsItWas) {
  Scratch s;
  const std::string old_text(1000, 'o');
  write_bytes(s.at("H1.BAS"), old_text);
  ASSERT_EQ(::link(s.at("H1.BAS").c_str(), s.at("H2.BAS").c_str()), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    WholeFile file("$$kvtest.$$$");
    if (!file.open(s.at("H2.BAS")) || !file.writes_in_place() ||
        !file.write(std::string(5000, 'n')) || !file.finish())
      ::_exit(2);
    // From here on no file of this process grows past 2000 bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {2000, 2000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    ::_exit(!file.replace() && file.error() == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(file_bytes(s.at("H1.BAS")), old_text);
  EXPECT_EQ(s.list(), (std::vector<std::string>{"H1.BAS", "H2.BAS"}));
}

// The names that stand for an open descriptor.
TEST(DescriptorLink, NamesTheProcesssOwnDescriptor) {
  Scratch s;
  const int fd = ::open(s.at("LOG").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const std::string number = std::to_string(fd);
  fs::create_symlink("/dev/fd/" + number, s.at("LINK"));
  write_bytes(s.at("PLAIN"), "x");
  fs::create_symlink(s.at("PLAIN"), s.at("TO-PLAIN"));
  const struct {
    std::string name;
    std::optional<int> descriptor;
  } cases[] = {
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/fd/" + number, fd},
      {"/proc/self/fd/" + number, fd},
      {"/proc/" + std::to_string(::getpid()) + "/fd/" + number, fd},
      {s.at("LINK"), fd},
      // Another process's descriptor is not this one's.
      {"/proc/" + std::to_string(::getppid()) + "/fd/0", std::nullopt},
      {s.at("PLAIN"), std::nullopt},
      {s.at("TO-PLAIN"), std::nullopt},
      {s.at("LOG"), std::nullopt},
      {s.at("MISSING"), std::nullopt},
      {"/dev/fd", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(own_descriptor_behind(c.name), c.descriptor) << c.name;
  ::close(fd);
}

// A link to another process's descriptor is written directly as well, by
// its name: the file behind it is never replaced.
TEST(Target, ALinkToADescriptorIsNeverReplaced) {
  Scratch s;
  write_bytes(s.at("FILE"), "x");
  const int fd = ::open(s.at("FILE").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  const std::string other = "/proc/" + std::to_string(::getppid()) + "/fd/0";
  const auto target = locate_target(own);
  ASSERT_TRUE(target.has_value());
  EXPECT_TRUE(target->descriptor_link);
  EXPECT_EQ(target->own_descriptor, fd);
  EXPECT_EQ(target->path, own);
  EXPECT_FALSE(target->regular);
  ::close(fd);
  if (const auto theirs = locate_target(other)) {
    EXPECT_TRUE(theirs->descriptor_link);
    EXPECT_EQ(theirs->own_descriptor, -1);
    EXPECT_EQ(theirs->path, other);
    EXPECT_FALSE(theirs->regular);
  }
}

// Such a name leads to a file that the shell opened already, as >> opened
// it: the result goes into that descriptor, behind what it holds, and no
// rename takes the file from under it.
TEST(WholeFile, WritesADescriptorLinkIntoItsDescriptor) {
  Scratch s;
  const int fd =
      ::open(s.at("LOG").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "earlier\n", 8), 8);
  const std::string number = std::to_string(fd);
  fs::create_symlink("/dev/fd/" + number, s.at("LINK"));
  struct stat before;
  ASSERT_EQ(::stat(s.at("LOG").c_str(), &before), 0);
  std::string expected = "earlier\n";
  for (const std::string& name :
       {"/dev/fd/" + number, "/proc/self/fd/" + number, s.at("LINK")}) {
    SCOPED_TRACE(name);
    WholeFile file("$$kvtest.$$$");
    ASSERT_TRUE(file.open(name));
    EXPECT_TRUE(file.temporary_path().empty());
    EXPECT_FALSE(file.writes_in_place());
    EXPECT_TRUE(file.write("10 X\n"));
    EXPECT_TRUE(file.commit());
    expected += "10 X\r\n\x1a";
    EXPECT_EQ(file_bytes(s.at("LOG")), expected);
  }
  ::close(fd);
  struct stat after;
  ASSERT_EQ(::stat(s.at("LOG").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(s.list(), (std::vector<std::string>{"LINK", "LOG"}));
}

// A device cannot be replaced by a rename (as root that would put a plain
// file where /dev/null was): the result is written into it instead.
TEST(WholeFile, WritesIntoADeviceDirectly) {
  Scratch s;
  const std::string device = s.at("NULL.BAS");
  // Making a device node needs rights that an ordinary user lacks, so the test is skipped without
  // them.
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "no device nodes here";
  {
    WholeFile file("$$kvtest.$$$");
    ASSERT_TRUE(file.open(device));
    EXPECT_TRUE(file.temporary_path().empty());
    EXPECT_TRUE(file.write("10 X\n"));
    // With no temporary file there is nothing to rename, so the commit succeeds as soon as the
    // writer has finished.
    EXPECT_TRUE(file.commit());
  }
  struct stat st;
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(s.temporary_files().empty());
}

}  // namespace
}  // namespace kv
