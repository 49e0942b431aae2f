// Which processes are this process's own runs, looked at over a folder laid out as /proc: only
// those whose environment holds this process's mark whole; a mark naming another process of the
// application (a killed one, or an earlier one with the same number) is not ours, and a command
// line a process without the mark shares with one of ours is not passed over as ours.
#include "platform/process_marks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tw::platform {
namespace {

namespace fs = std::filesystem;

struct Laid {
  const char* pid;
  std::vector<std::string> command;  // the program and its arguments
  std::vector<std::string> env;      // its environment's entries
  bool ours;                         // whether it counts as this process's own
};

void write_nul_separated(const std::string& path, const std::vector<std::string>& words) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& word : words) out << word << '\0';
}

TEST(ProcessMarks, OnlyThisProcesssMarkMakesARunOurs) {
  const auto& [name, value] = own_mark();
  const std::string ours = name + "=" + value;
  const std::string other_instance = name + "=" + value + "0";
  const std::vector<std::string> commit = {"git", "-c", "color.ui=false", "commit", "-m", "x"};
  const std::vector<std::string> fetch = {"git", "-c", "color.ui=false", "fetch", "origin"};
  const std::vector<Laid> laid = {
      {"100", commit, {"HOME=/h", ours}, true},
      // A terminal's Git running the very command ours runs.
      {"101", commit, {"HOME=/h"}, false},
      {"102", fetch, {ours, "LANG=C"}, true},
      // A Git a killed process of the application left, whose mark names that process.
      {"103", {"git", "rebase", "--continue"}, {other_instance}, false},
      {"104", {"git", "push"}, {name + "=" + value.substr(0, value.size() - 1)}, false},
      {"105", {"git", "gc"}, {"X" + ours}, false},
  };
  std::string pattern = (fs::temp_directory_path() / "tw-marks-XXXXXX").string();
  const std::string proc = ::mkdtemp(pattern.data());
  for (const Laid& p : laid) {
    fs::create_directories(proc + "/" + p.pid);
    write_nul_separated(proc + "/" + p.pid + "/cmdline", p.command);
    write_nul_separated(proc + "/" + p.pid + "/environ", p.env);
  }
  // A process whose environment cannot be read, and one gone meanwhile.
  fs::create_directories(proc + "/106");
  write_nul_separated(proc + "/106/cmdline", {"git", "merge"});
  fs::create_directories(proc + "/107");

  for (const Laid& p : laid) EXPECT_EQ(carries_own_mark(proc, std::stoll(p.pid)), p.ours) << p.pid;
  EXPECT_FALSE(carries_own_mark(proc, 106));
  EXPECT_FALSE(carries_own_mark(proc, 107));
  const std::vector<std::vector<std::string>> expected = {{"-c", "color.ui=false", "fetch", "origin"}};
  EXPECT_EQ(own_marked_arguments(proc), expected);
  fs::remove_all(proc);
}

}  // namespace
}  // namespace tw::platform
