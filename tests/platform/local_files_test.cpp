// Whole reads of a file take a regular file only and answer at once whatever is at the path: a
// FIFO no one writes to, a link to an endless device, a folder, or one of our own files longer
// than any the application writes is refused (kind io) without waiting or reading it all.
#include "platform/local_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/temp_folder.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;

// A file of `size` bytes that takes no room on disk.
void sparse_file(const std::string& path, std::size_t size) {
  std::ofstream(path, std::ios::binary).flush();
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

constexpr const char* kNotRegular = "no es un archivo regular";
constexpr const char* kLink = "es un enlace simbólico, no un archivo regular";
constexpr const char* kTooLong = "ocupa más de 64 MiB, más que cualquier archivo que escriba Tarnwick";

TEST(WholeReads, WhatIsNoRegularFileOrIsTooLongIsRefusedAtOnce) {
  testsupport::TempFolder dir("tw-local-files");
  std::ofstream(dir / "plain", std::ios::binary) << "[1]";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink("/dev/urandom", dir / "urandom");
  fs::create_symlink(dir / "fifo", dir / "fifo-link");
  fs::create_symlink(dir / "plain", dir / "plain-link");
  fs::create_directory(dir / "folder");
  sparse_file(dir / "longest", kLargestOwnFile);
  sparse_file(dir / "too-long", kLargestOwnFile + 1);
  struct Case {
    const char* file;
    WholeRead how;
    std::string answer;  // the text read, or "error:" and the error
  };
  const Case cases[] = {
      {"plain", kOwnFile, "[1]"},
      {"fifo", kOwnFile, std::string("error:") + kNotRegular},
      {"zero", kOwnFile, std::string("error:") + kLink},
      {"urandom", kOwnFile, std::string("error:") + kLink},
      {"fifo-link", kOwnFile, std::string("error:") + kLink},
      {"plain-link", kOwnFile, std::string("error:") + kLink},
      {"folder", kOwnFile, "error:Is a directory"},
      {"too-long", kOwnFile, std::string("error:") + kTooLong},
      {"missing", kOwnFile, "error:No such file or directory"},
      // Another program's file: links followed, any length, still a regular file only.
      {"plain-link", kAnyRegularFile, "[1]"},
      {"fifo", kAnyRegularFile, std::string("error:") + kNotRegular},
      {"zero", kAnyRegularFile, std::string("error:") + kNotRegular},
      {"urandom", kAnyRegularFile, std::string("error:") + kNotRegular},
      {"fifo-link", kAnyRegularFile, std::string("error:") + kNotRegular},
      {"folder", kAnyRegularFile, "error:Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.how.follow_link ? " (any regular file)" : " (own file)"));
    auto read = read_whole_file(dir / c.file, c.how);
    if (read) {
      EXPECT_EQ(read.value(), c.answer);
    } else {
      EXPECT_EQ("error:" + read.error(), c.answer);
      EXPECT_EQ(read.err().kind, ErrKind::Io);
    }
  }
  // The bound itself is still read whole.
  auto longest = read_whole_file(dir / "longest");
  ASSERT_TRUE(longest) << longest.error();
  EXPECT_EQ(longest.value().size(), kLargestOwnFile);
}

}  // namespace
}  // namespace tw::platform
