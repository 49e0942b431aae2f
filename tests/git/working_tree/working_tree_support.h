// Scaffolding for the working-tree tests: commands run in-process through the real
// dispatcher, Git's global configuration confined to a throwaway home, a wrapper that makes
// chosen Git runs fail, and the patches the changes panel builds from a diff.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <set>

#include "../git_test_support.h"
#include "../hostile_git_config.h"
#include "app/headless_app.h"
#include "platform/git_lookup.h"

namespace tw::wttest {

using namespace gittest;

// Sets or removes environment variables and puts them back afterwards.
class ScopedEnv {
 public:
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = ::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A test with its own repository folder and its own empty home: Git's global and system
// configuration of the machine are never read or written. The application's Git runs read
// a global configuration with the settings users commonly have that change Git's output.
class WorkingTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home);
    env.set("HOME", home);
    env.set("XDG_CONFIG_HOME", home + "/.config");
    env.set("GIT_CONFIG_NOSYSTEM", "1");
    use_hostile_global_config();
  }

  // A repository with a local identity, so Git can create commits in it.
  void init_with_identity(const std::string& dir) {
    init_repo(dir);
    git_out(dir, {"config", "user.name", "Ana Tester"});
    git_out(dir, {"config", "user.email", "ana@example.com"});
  }

  // "ok:<json>" or "error:<text>" (with " | detail:<text>" when the failure has a detail), so
  // expectations read in one line.
  std::string call(const std::string& name, const Json& args) {
    auto answer = app.call(name, args);
    if (answer) return "ok:" + answer.value().dump();
    const std::string& detail = answer.err().detail;
    return "error:" + answer.error() + (detail.empty() ? "" : " | detail:" + detail);
  }

  // The settings users commonly have that change what Git prints, in a global
  // configuration the application's runs read (the fixture's own git_out runs do not). It
  // includes the binary's shared list of them, so identity tests may write their own
  // values beside it.
  void use_hostile_global_config() {
    std::string config = home + "/hostile.gitconfig";
    write_file(config, "[include]\n\tpath = " + gittest::hostile_git_settings_path() + "\n");
    env.set("GIT_CONFIG_GLOBAL", config);
  }

  // Everything Git can tell about the work tree and the index, to compare before and after.
  std::string whole_state(const std::string& dir) {
    return git_out(dir, {"status", "--porcelain=v2", "-uall", "--ignored"}) + git_out(dir, {"ls-files", "-s"}) +
           git_out(dir, {"diff"}) + git_out(dir, {"diff", "--cached"});
  }

  std::string staged(const std::string& dir) { return git_out(dir, {"diff", "--cached", "--name-status"}); }
  std::string index_of(const std::string& dir, const std::string& path) { return git_out(dir, {"show", ":" + path}); }
  std::string porcelain(const std::string& dir) { return git_out(dir, {"status", "--porcelain", "-uall"}); }

  TempDir dir;
  std::string home = dir / "home";
  std::string repo = dir / "repo";
  ScopedEnv env;
  HeadlessApp app;
};

// Puts a "git" first on PATH that fails, with a message on standard error, whenever its
// argument list contains one of the given texts, and otherwise runs the real Git.
class FailingGit {
 public:
  FailingGit(ScopedEnv& env, const std::string& folder, const std::vector<std::string>& failing) {
    std::string real = platform::find_git_executable();
    std::string script = "#!/bin/sh\nall=\" $* \"\n";
    for (const std::string& text : failing)
      script += "case \"$all\" in *\" " + text + " \"*) echo \"fatal: simulated failure of " + text +
                "\" >&2; exit 1;; esac\n";
    script += "exec '" + real + "' \"$@\"\n";
    fs::create_directories(folder);
    write_file(folder + "/git", script);
    ::chmod((folder + "/git").c_str(), 0755);
    const char* path = ::getenv("PATH");
    env.set("PATH", folder + ":" + (path ? path : "/usr/bin:/bin"));
  }
};

// The changes panel's hunk and line patches, built from a diff the way the interface does:
// lines split at "\n" only (a CR stays in its line) and a "\ No newline at end of file"
// marker kept with the line it describes.
struct Hunk {
  std::string file_header;  // lines before the first "@@", each with its "\n"
  std::string header;
  std::vector<std::string> lines;
  std::string patch() const {
    std::string out = file_header + header + "\n";
    for (const auto& line : lines) out += line + "\n";
    return out;
  }
};

inline std::vector<Hunk> split_hunks(const std::string& diff) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < diff.size()) {
    std::size_t end = diff.find('\n', start);
    if (end == std::string::npos) end = diff.size();
    lines.push_back(diff.substr(start, end - start));
    start = end + 1;
  }
  std::string file_header;
  std::vector<Hunk> hunks;
  for (const auto& line : lines) {
    if (line.rfind("@@ -", 0) == 0) {
      hunks.push_back({file_header, line, {}});
    } else if (hunks.empty()) {
      file_header += line + "\n";
    } else {
      hunks.back().lines.push_back(line);
    }
  }
  return hunks;
}

// The patch of the selected body lines (indexes into hunk.lines); forward for staging,
// reverse for unstaging and discarding. Empty when nothing changes.
inline std::string partial_patch(const Hunk& hunk, const std::set<std::size_t>& selected, bool reverse) {
  if (selected.empty()) return hunk.patch();
  std::smatch parts;
  static const std::regex header(R"(^@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@([\s\S]*)$)");
  if (!std::regex_match(hunk.header, parts, header)) return "";
  std::string old_start = parts[1], new_start = parts[2], rest = parts[3];
  std::vector<std::string> kept;
  bool previous_kept = false, changes = false;
  int context = 0, removed = 0, added = 0;
  for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
    const std::string& line = hunk.lines[i];
    char kind = line.empty() ? ' ' : line[0];
    std::string out;
    if (kind == '\\') {
      if (previous_kept) kept.push_back(line);
      continue;
    }
    if (kind == ' ')
      out = line, ++context;
    else if (selected.count(i))
      out = line, changes = true, ++(kind == '+' ? added : removed);
    else if ((kind == '-' && !reverse) || (kind == '+' && reverse))
      out = " " + line.substr(1), ++context;
    previous_kept = !out.empty();
    if (previous_kept) kept.push_back(out);
  }
  if (!changes) return "";
  std::string patch = hunk.file_header + "@@ -" + old_start + "," + std::to_string(context + removed) + " +" +
                      new_start + "," + std::to_string(context + added) + " @@" + rest + "\n";
  for (const auto& line : kept) patch += line + "\n";
  return patch;
}

// Body indexes of the lines whose text (after the +/- sign) is `text`.
inline std::size_t line_index(const Hunk& hunk, char sign, const std::string& text) {
  for (std::size_t i = 0; i < hunk.lines.size(); ++i)
    if (hunk.lines[i] == std::string(1, sign) + text) return i;
  ADD_FAILURE() << "no line " << sign << text;
  return 0;
}

}  // namespace tw::wttest
