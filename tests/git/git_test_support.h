// Scaffolding for the Git tests: throwaway folders, repositories built with plain git
// commands, and the test command runner.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/git_lookup.h"
#include "platform/process.h"

namespace tw::gittest {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() : TempDir(fs::temp_directory_path()) {}
  // A folder in `parent`, for a test whose folder must be reached from outside the temporary
  // folder the run gives it (another user's process, say).
  explicit TempDir(const fs::path& parent) {
    std::string pattern = (parent / "tw-git-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& child) const { return path_ + "/" + child; }

 private:
  std::string path_;
};

inline platform::ChildOutcome run_program(const std::string& cwd, const std::string& program,
                                          std::vector<std::string> args, std::optional<std::string_view> input = {}) {
  platform::ChildSpec spec;
  spec.program = program;
  spec.args = std::move(args);
  spec.cwd = cwd;
  spec.input = input;
  spec.env_remove = {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "LANGUAGE"};
  spec.env_set = {{"GIT_AUTHOR_NAME", "Ana Tester"},
                  {"GIT_AUTHOR_EMAIL", "ana@example.com"},
                  {"GIT_COMMITTER_NAME", "Ana Tester"},
                  {"GIT_COMMITTER_EMAIL", "ana@example.com"},
                  {"GIT_AUTHOR_DATE", "2024-05-06T07:08:09+02:00"},
                  {"GIT_COMMITTER_DATE", "2024-05-06T07:08:09+02:00"},
                  {"GIT_CONFIG_NOSYSTEM", "1"},
                  {"GIT_CONFIG_GLOBAL", "/dev/null"},
                  {"GIT_EDITOR", "true"},
                  {"LC_ALL", "C.UTF-8"}};
  return platform::run_child(spec);
}

// Runs git in `cwd` and returns its standard output; a failure fails the test.
inline std::string git_out(const std::string& cwd, std::vector<std::string> args,
                           std::optional<std::string_view> input = {}) {
  auto run = run_program(cwd, platform::find_git_executable(), args, input);
  std::string line;
  for (const auto& arg : args) line += " " + arg;
  EXPECT_TRUE(run.failure == platform::ChildFailure::None && run.exit_code == 0)
      << "git" << line << " in " << cwd << " failed: " << run.err << run.failure_text;
  return run.out;
}

// Runs git and returns its exit code (for steps that are expected to stop, like a conflict).
inline int git_status(const std::string& cwd, std::vector<std::string> args) {
  return run_program(cwd, platform::find_git_executable(), std::move(args)).exit_code;
}

inline std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A repository with branch "main" and no commits.
inline void init_repo(const std::string& dir) {
  fs::create_directories(dir);
  git_out(dir, {"init", "-q", "-b", "main"});
}

// Writes the files, stages everything and commits; returns the new commit's hash.
inline std::string commit_files(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files,
                                const std::string& message) {
  for (const auto& [name, content] : files) write_file(dir + "/" + name, content);
  git_out(dir, {"add", "-A"});
  git_out(dir, {"commit", "-q", "--allow-empty", "-m", message});
  return trimmed(git_out(dir, {"rev-parse", "HEAD"}));
}

inline std::string head(const std::string& dir) { return trimmed(git_out(dir, {"rev-parse", "HEAD"})); }

// A repository at `repo` with an author of its own and branches "main" and "tema" one commit
// apart each way, both changing a.txt when `conflicting`; `checked_out` is checked out.
inline void diverged_repository(const std::string& repo, const std::string& checked_out, bool conflicting = false) {
  init_repo(repo);
  git_out(repo, {"config", "user.name", "Ana"});
  git_out(repo, {"config", "user.email", "ana@example.com"});
  commit_files(repo, {{"a.txt", "uno\n"}}, "primero");
  git_out(repo, {"branch", "tema"});
  commit_files(repo, {{conflicting ? "a.txt" : "b.txt", "main\n"}}, "en main");
  git_out(repo, {"switch", "-q", "tema"});
  commit_files(repo, {{conflicting ? "a.txt" : "c.txt", "tema\n"}}, "en tema");
  git_out(repo, {"switch", "-q", checked_out});
}

// The test command runner's one-line answer for a command.
inline std::string invoke(const std::string& name, const std::string& args_json) {
  std::string program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
  auto run = run_program(TARNWICK_BINARY_DIR, program, {name, args_json});
  EXPECT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
  std::string out = run.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

inline bool have_invoke() { return fs::exists(std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke"); }

}  // namespace tw::gittest
