// Scaffolding for the remote tests: a repository cloned from a local bare repository over a
// file:// URL, the headless application that runs commands through the dispatcher, and a
// runner that starts the real Git while recording calls and failing chosen ones.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../git_test_support.h"
#include "../hostile_git_config.h"
#include "app/headless_app.h"
#include "git/remotes/provider_credentials.h"
#include "git/remotes/transfer.h"
#include "git/runner.h"

namespace tw::git::remotestest {

using namespace gittest;

// Starts the installed Git for every call, except those `fails` picks, which end with exit
// code 1 and `error: injected failure` without running; records every call.
class TappedGit final : public GitRunner {
 public:
  std::function<bool(const GitArgs&)> fails;

  platform::ChildOutcome run(const GitCall& call) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(call);
    }
    if (fails && fails(call.args)) {
      platform::ChildOutcome outcome;
      outcome.exit_code = 1;
      outcome.err = "error: injected failure\n";
      return outcome;
    }
    return system_git().run(call);
  }

  std::vector<GitCall> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // The calls whose arguments contain `word`.
  std::vector<GitCall> calls_with(const std::string& word) {
    std::vector<GitCall> out;
    for (const GitCall& call : calls())
      if (std::find(call.args.begin(), call.args.end(), word) != call.args.end()) out.push_back(call);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<GitCall> calls_;
};

// Installs a provider for one test and always takes it out again.
class Installed {
 public:
  explicit Installed(ProviderCredentials* provider) { install_provider_credentials(provider); }
  ~Installed() { install_provider_credentials(nullptr); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

// Git's global configuration for the application's runs, while it lives: the binary's
// hostile settings and identity plus `extra` (configuration text such as
// "[push]\n\tdefault = matching\n"), written into `folder`. The fixtures' own git commands
// keep their empty configuration.
class HostileSettings {
 public:
  HostileSettings(const std::string& folder, const std::string& extra) {
    const std::string path = folder + "/hostile-push.gitconfig";
    write_file(path, "[include]\n\tpath = " + hostile_global_config_path() + "\n" + extra);
    if (const char* old = ::getenv("GIT_CONFIG_GLOBAL")) saved_ = old;
    ::setenv("GIT_CONFIG_GLOBAL", path.c_str(), 1);
  }
  ~HostileSettings() {
    if (saved_)
      ::setenv("GIT_CONFIG_GLOBAL", saved_->c_str(), 1);
    else
      ::unsetenv("GIT_CONFIG_GLOBAL");
  }
  HostileSettings(const HostileSettings&) = delete;
  HostileSettings& operator=(const HostileSettings&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Every reference of a repository with the commit or object it names, one
// "refname hash" a line, sorted by name.
inline std::string refs_of(const std::string& folder) {
  return git_out(folder, {"for-each-ref", "--format=%(refname) %(objectname)"});
}

// The call's arguments end with exactly these.
inline bool ends_with_args(const GitArgs& args, std::initializer_list<std::string_view> words) {
  if (words.size() > args.size()) return false;
  return std::equal(words.begin(), words.end(), args.end() - static_cast<std::ptrdiff_t>(words.size()));
}

inline bool has_args(const GitArgs& args, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words)
    if (std::find(args.begin(), args.end(), word) == args.end()) return false;
  return true;
}

// A bare repository "origin.git" with one commit on main, cloned over file:// into "repo".
class RemoteRepo : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(dir / "seed");
    first = commit_files(dir / "seed", {{"a.txt", "uno\n"}}, "primero");
    git_out(dir.path(), {"clone", "-q", "--bare", dir / "seed", "origin.git"});
    git_out(dir.path(), {"clone", "-q", origin_url(), "repo"});
  }

  std::string origin_url() const { return "file://" + (dir / "origin.git"); }
  std::string remote_head(const std::string& ref) { return trimmed(git_out(dir / "origin.git", {"rev-parse", ref})); }
  bool ref_exists(const std::string& folder, const std::string& ref) {
    return git_status(folder, {"show-ref", "--verify", "--quiet", ref}) == 0;
  }
  std::string config(const std::string& key) { return trimmed(git_out(repo, {"config", "--get-all", key})); }
  // A new commit on the bare repository's main, made through the seed clone.
  std::string advance_origin(const std::string& message) {
    git_out(dir / "seed", {"pull", "-q", "--ff-only", dir / "origin.git", "main"});
    std::string hash = commit_files(dir / "seed", {{message + ".txt", message}}, message);
    git_out(dir / "seed", {"push", "-q", dir / "origin.git", "main"});
    return hash;
  }

  Result<Json> call(const std::string& name, Json args) { return app.call(name, std::move(args)); }

  // The progress events of one action as "phase[:remote:step/steps]".
  std::vector<std::string> progress(const std::string& action) {
    std::vector<std::string> out;
    for (const auto& [name, payload] : app.events()) {
      if (name != kTransferProgressEvent || payload.value("action", "") != action) continue;
      std::string line = payload.value("phase", "");
      if (payload["remote"].is_string())
        line += ":" + payload["remote"].get<std::string>() + ":" + std::to_string(payload["step"].get<int>());
      line += "/" + std::to_string(payload["steps"].get<int>());
      out.push_back(line);
    }
    return out;
  }

  TempDir dir;
  std::string repo = dir / "repo";
  std::string first;
  HeadlessApp app;
};

inline std::string answer_text(const Result<Json>& answer) {
  return answer ? "ok:" + answer.value().dump() : "error:" + answer.error();
}

}  // namespace tw::git::remotestest
