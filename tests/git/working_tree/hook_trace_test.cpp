// Reading which commit hook refused from Git's event trace: only the traced Git's own hooks
// count, not the Git commands those hooks ran, and only one that ended with a non-zero code.
#include "git/working_tree/hook_trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tw::git {
namespace {

// Builds small event traces by hand and checks which hook name, if any, refusing_commit_hook reads
// out of them. The helpers each write one JSON event on its own line, and the cases join those
// lines into a whole trace. An exit belongs to the start with the same session id and child
// number, so the cases vary ids, hook names and exit codes.
const std::string kTop = "20261216T142801.498008Z-H0a7c9cdf-P0000541d";
// Git names the session of a Git it started by the parent's id, a slash and a part of its own, so
// both sessions can appear in one trace. It is built from kTop, which therefore has to be defined
// first.
const std::string kChild = kTop + "/20261216T142801.802961Z-H0a7c9cdf-P0000543c";

std::string version(const std::string& sid) {
  // The newline stands in an ordinary literal because a raw one would keep the backslash and the n
  // as two characters.
  return R"({"event":"version","sid":")" + sid + R"(","thread":"main","evt":"3","exe":"2.39.5"})" + "\n";
}
std::string start(const std::string& sid, int id, const std::string& hook) {
  return R"({"event":"child_start","sid":")" + sid + R"(","thread":"main","child_id":)" + std::to_string(id) +
         R"(,"child_class":"hook","hook_name":")" + hook + R"(","use_shell":false,"argv":[".git/hooks/)" + hook +
         "\"]}\n";
}
std::string start_other(const std::string& sid, int id) {
  return R"({"event":"child_start","sid":")" + sid + R"(","child_id":)" + std::to_string(id) +
         R"(,"child_class":"?","use_shell":false,"argv":["gpg"]})" + "\n";
}
// The exit event carries no hook name: the name has to be found through the child_start with the
// same sid and child_id.
std::string exit_of(const std::string& sid, int id, int code) {
  return R"({"event":"child_exit","sid":")" + sid + R"(","child_id":)" + std::to_string(id) +
         R"(,"pid":21551,"code":)" + std::to_string(code) + R"(,"t_rel":0.3})" + "\n";
}

TEST(HookTrace, TheCommitHookThatEndedWithAFailureIsTheOneThatRefused) {
  const std::optional<std::string> none;
  struct Case {
    const char* name;
    std::string trace;
    std::optional<std::string> hook;
  };
  // The code only has to differ from zero: 1 and 7 both count as a refusal. In the nested case the
  // kChild exit has code 1 but the kTop hook ends with 0, so nothing refused.
  const Case cases[] = {
      {"nothing traced", "", none},
      {"pre-commit refused", version(kTop) + start(kTop, 0, "pre-commit") + exit_of(kTop, 0, 1), "pre-commit"},
      {"prepare-commit-msg after a passing pre-commit",
       version(kTop) + start(kTop, 0, "pre-commit") + exit_of(kTop, 0, 0) + start(kTop, 1, "prepare-commit-msg") +
           exit_of(kTop, 1, 1),
       "prepare-commit-msg"},
      {"commit-msg after two passing hooks",
       version(kTop) + start(kTop, 0, "pre-commit") + exit_of(kTop, 0, 0) + start(kTop, 1, "prepare-commit-msg") +
           exit_of(kTop, 1, 0) + start(kTop, 2, "commit-msg") + exit_of(kTop, 2, 7),
       "commit-msg"},
      {"every hook passed", version(kTop) + start(kTop, 0, "pre-commit") + exit_of(kTop, 0, 0), none},
      {"a hook's own Git failed, the hook passed",
       version(kTop) + start(kTop, 0, "pre-commit") + version(kChild) + start(kChild, 0, "commit-msg") +
           exit_of(kChild, 0, 1) + exit_of(kTop, 0, 0),
       none},
      {"a program that is no hook failed", version(kTop) + start_other(kTop, 0) + exit_of(kTop, 0, 2), none},
      {"a hook that refuses no commit", version(kTop) + start(kTop, 0, "post-commit") + exit_of(kTop, 0, 1), none},
      {"a session Git was started in", version(kChild) + start(kChild, 0, "commit-msg") + exit_of(kChild, 0, 1),
       "commit-msg"},
      {"unreadable lines are passed over",
       version(kTop) + "no es json\n" + std::string(70'000, '[') + "\n" + start(kTop, 3, "pre-commit") +
           "{\"event\":\"child_exit\",\"sid\":\"" + kTop + "\"}\n" + exit_of(kTop, 3, 1),
       "pre-commit"},
      {"an exit without its start", version(kTop) + exit_of(kTop, 4, 1), none},
  };
  for (const Case& c : cases) EXPECT_EQ(refusing_commit_hook(c.trace), c.hook) << c.name;
}

}  // namespace
}  // namespace tw::git
