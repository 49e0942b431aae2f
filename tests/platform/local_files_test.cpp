// Whole reads of a file take a regular file only and answer at once whatever is at the path: a
// FIFO no one writes to, a link to an endless device, a folder, or one of our own files longer
// than any the application writes is refused (kind io) without waiting or reading it all. A
// comparison of a file with bytes takes a file of any length.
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

// A file of the user's is compared with the bytes it should hold as it is read, whatever its
// length: one longer than any file of our own is still told the same or not, and anything but
// a regular file at the path itself holds nothing.
TEST(FileComparisons, AFileOfAnyLengthIsComparedAndOnlyARegularFileHoldsBytes) {
  testsupport::TempFolder dir("tw-local-files");
  std::ofstream(dir / "plain", std::ios::binary) << "[1]";
  std::ofstream(dir / "empty", std::ios::binary).flush();
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "plain", dir / "plain-link");
  fs::create_directory(dir / "folder");
  const std::size_t longer = kLargestOwnFile + 1;
  sparse_file(dir / "longer", longer);
  std::string zeros(longer, '\0');
  std::string zeros_then_one = zeros;
  zeros_then_one.back() = '1';
  struct Case {
    const char* file;
    std::string_view bytes;
    bool holds;
  };
  const Case cases[] = {
      {"plain", "[1]", true},
      {"plain", "[1", false},
      {"plain", "[1]\n", false},
      {"plain", "[2]", false},
      {"empty", "", true},
      {"empty", "x", false},
      {"longer", zeros, true},
      {"longer", zeros_then_one, false},
      {"longer", std::string_view(zeros).substr(1), false},
      {"plain-link", "[1]", false},
      {"fifo", "", false},
      {"folder", "", false},
      {"missing", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with " + std::to_string(c.bytes.size()) + " bytes");
    EXPECT_EQ(file_holds(dir / c.file, c.bytes), c.holds);
  }
}

}  // namespace
}  // namespace tw::platform
