/*
 * Checks that a result reaches its target whole or not at all, on real files in a scratch
 * directory that each test makes for itself. The first tests take the steps singly: finding a free
 * temporary name, working out where a typed name leads, and renaming over it. The WholeFile tests
 * then run them together as open, write and commit. Inner blocks end the writer's life before the
 * last checks, so that its clean-up has already run when the directory is looked at. Expected
 * bytes differ from those written because the writer makes LF into CR LF and finishing adds the
 * end marker \x1a.
 */
#include "common/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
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

TEST(WholeFile, TheTargetChangesOnlyWhenTheResultIsComplete) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "old");
  {
    WholeFile file("$$kvtest.$$$");
    ASSERT_TRUE(file.open(s.at("OUT.BAS")));
    EXPECT_TRUE(file.write("10 NEW\n"));
    EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "old");
    EXPECT_EQ(s.temporary_files().size(), 1u);
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "10 NEW\r\n\x1a");
  EXPECT_TRUE(s.temporary_files().empty());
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
  Scratch s;
  write_bytes(s.at("$$kvtest.$$$"), "someone's file");
  write_bytes(s.at("victim"), "precious");
  fs::create_symlink(s.at("victim"), s.at("$$kvtest.$$$.1"));
  {
    WholeFile file("$$kvtest.$$$");
    ASSERT_TRUE(file.open(s.at("OUT.BAS")));
    EXPECT_EQ(file.temporary_path(), s.at("$$kvtest.$$$.2"));
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(file_bytes(s.at("$$kvtest.$$$")), "someone's file");
  EXPECT_TRUE(fs::is_symlink(s.at("$$kvtest.$$$.1")));
  EXPECT_EQ(file_bytes(s.at("victim")), "precious");
  // The two that remain are the file and the link placed by the test; the writer's own has been
  // renamed to OUT.BAS.
  EXPECT_EQ(s.temporary_files().size(), 2u);
}

TEST(WholeFile, CannotBeOpenedWithoutAFreeName) {
  Scratch s;
  write_bytes(s.at("$$kvtest.$$$"), "");
  // With the bare name this takes all 1000 names that the search tries, suffixes 0 to 999.
  for (int n = 1; n <= 999; ++n)
    write_bytes(s.at("$$kvtest.$$$." + std::to_string(n)), "");
  WholeFile file("$$kvtest.$$$");
  EXPECT_FALSE(file.open(s.at("OUT.BAS")));
  EXPECT_FALSE(fs::exists(s.at("OUT.BAS")));
}

TEST(WholeFile, CannotBeOpenedInAMissingDirectory) {
  Scratch s;
  WholeFile file("$$kvtest.$$$");
  EXPECT_FALSE(file.open(s.at("missing/OUT.BAS")));
  // The missing directory first looks like a new target, since lstat gives ENOENT for it too.
  // Creating the temporary file then fails, and its errno is kept across the later lstat.
  EXPECT_EQ(errno, ENOENT);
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
