// A user's Git set-up that refuses to make a commit, for the merge and rebase tests: a failing
// hook in the repository's own hooks folder or in a folder named by `core.hooksPath` in the
// global configuration, or `commit.gpgSign` with a signing program that fails. The global
// configuration keeps the hostile settings of the other tests beside it.
#pragma once

#include <sys/stat.h>

#include <string>

#include "../working_tree/working_tree_support.h"

namespace tw::mergetest {

using namespace gittest;

enum class Refusal { RepositoryHook, HooksPathHook, FailingSigner };

class RefusingSetup {
 public:
  RefusingSetup(wttest::ScopedEnv& env, std::string repo, std::string home)
      : env_(env), repo_(std::move(repo)), home_(std::move(home)) {}

  // Installs the refusal; `hook` names the hook that refuses (for the hook kinds). Answers the
  // text Git's answer must carry.
  std::string install(Refusal refusal, const std::string& hook) {
    std::string config = "[include]\n\tpath = " + hostile_git_settings_path() + "\n";
    switch (refusal) {
      case Refusal::RepositoryHook:
        script(repo_ + "/.git/hooks/" + hook, "echo 'refused by the team hook' >&2\nexit 1\n");
        installed_hook_ = repo_ + "/.git/hooks/" + hook;
        break;
      case Refusal::HooksPathHook:
        script(home_ + "/team-hooks/" + hook, "echo 'refused by the team hook' >&2\nexit 1\n");
        config += "[core]\n\thooksPath = " + home_ + "/team-hooks\n";
        break;
      case Refusal::FailingSigner:
        script(home_ + "/failing-signer", "echo 'no key here' >&2\nexit 1\n");
        config += "[commit]\n\tgpgSign = true\n[gpg]\n\tprogram = " + home_ + "/failing-signer\n";
        break;
    }
    write_file(home_ + "/refusing.gitconfig", config);
    env_.set("GIT_CONFIG_GLOBAL", home_ + "/refusing.gitconfig");
    return refusal == Refusal::FailingSigner ? "gpg failed to sign the data" : "refused by the team hook";
  }

  // Puts the plain hostile configuration back and removes a repository hook.
  void remove() {
    if (!installed_hook_.empty()) fs::remove(installed_hook_);
    std::string config = home_ + "/hostile.gitconfig";
    write_file(config, "[include]\n\tpath = " + hostile_git_settings_path() + "\n");
    env_.set("GIT_CONFIG_GLOBAL", config);
  }

 private:
  static void script(const std::string& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
  }

  wttest::ScopedEnv& env_;
  std::string repo_;
  std::string home_;
  std::string installed_hook_;
};

inline const char* refusal_name(Refusal refusal) {
  switch (refusal) {
    case Refusal::RepositoryHook:
      return "hook in .git/hooks";
    case Refusal::HooksPathHook:
      return "hook on core.hooksPath";
    case Refusal::FailingSigner:
      return "failing signer";
  }
  return "";
}

// What `git status` says about an operation left in progress in `folder`; empty when none.
inline std::string operation_left_in(const std::string& folder) {
  const std::string status = git_out(folder, {"status"});
  for (const char* words : {"still merging", "unmerged paths", "rebase in progress", "You are currently rebasing",
                            "You are currently editing"})
    if (status.find(words) != std::string::npos) return status;
  return git_out(folder, {"ls-files", "--unmerged"});
}

}  // namespace tw::mergetest
