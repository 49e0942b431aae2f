// Reading which commit hook refused from Git's event trace: only the traced Git's own hooks
// count, not the Git commands those hooks ran, and only one that ended with a non-zero code.
// The trace files left by processes that are gone are removed, and nothing else is.
#include "git/hook_trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/lock_holders.h"

namespace tw::git {
namespace {

// A Git started by another Git has the parent's session id, a slash and its own part as its id.
// kChild is therefore a Git run from inside a hook of kTop.
const std::string kTop = "20261216T142801.498008Z-H0a7c9cdf-P0000541d";
const std::string kChild = kTop + "/20261216T142801.802961Z-H0a7c9cdf-P0000543c";

// The first event of a session. The session of the first version line in a trace is the traced
// Git, which the cases below use to tell it from the Git commands its hooks ran.
std::string version(const std::string& sid) {
  return R"({"event":"version","sid":")" + sid + R"(","thread":"main","evt":"3","exe":"2.39.5"})" + "\n";
}
// The start event is the only one that carries the hook's name; child_id is what ties it to its
// exit. The raw strings are cut where the id and the name go in.
std::string start(const std::string& sid, int id, const std::string& hook) {
  return R"({"event":"child_start","sid":")" + sid + R"(","thread":"main","child_id":)" + std::to_string(id) +
         R"(,"child_class":"hook","hook_name":")" + hook + R"(","use_shell":false,"argv":[".git/hooks/)" + hook +
         "\"]}\n";
}
// A child that is not a hook: its class is "?" and it has no hook_name.
std::string start_other(const std::string& sid, int id) {
  return R"({"event":"child_start","sid":")" + sid + R"(","child_id":)" + std::to_string(id) +
         R"(,"child_class":"?","use_shell":false,"argv":["gpg"]})" + "\n";
}
// The exit event has a code but no name, so a reader must remember the start with the same session
// and child_id to know which hook ended.
std::string exit_of(const std::string& sid, int id, int code) {
  return R"({"event":"child_exit","sid":")" + sid + R"(","child_id":)" + std::to_string(id) +
         R"(,"pid":21551,"code":)" + std::to_string(code) + R"(,"t_rel":0.3})" + "\n";
}

// Each case is a whole trace put together from the event lines above, with the name expected from
// it, or none when no commit hook refused.
TEST(HookTrace, TheCommitHookThatEndedWithAFailureIsTheOneThatRefused) {
  const std::optional<std::string> none;
  struct Case {
    const char* name;
    std::string trace;
    std::optional<std::string> hook;
  };
  // Child ids are counted per session: where a hook's own Git fails, both sessions use id 0, and
  // only the session id keeps the inner exit code 1 from being taken for the outer hook's. A case
  // that starts with kChild shows that the traced session may itself have a slash in its id. The
  // 70,000 open brackets are a line nested too deeply to be taken as an event, and the exit
  // without an id or code must not end the search either.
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

// Unlike the search for a refusing commit hook, this one takes any hook name. post-checkout runs
// twice, first as child 0 with code 0 and then as child 1 with code 5, so the passing run must not
// hide the failing one.
TEST(HookTrace, AFailedHookOfAGivenNameIsFoundWithItsCode) {
  const std::string trace = version(kTop) + start(kTop, 0, "post-checkout") + exit_of(kTop, 0, 0) +
                            start(kTop, 1, "post-checkout") + exit_of(kTop, 1, 5) + start(kTop, 2, "pre-push") +
                            exit_of(kTop, 2, 1);
  auto failed = failed_hook_in(trace, "post-checkout");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->name, "post-checkout");
  EXPECT_EQ(failed->code, 5);
  EXPECT_EQ(failed_hook_in(trace, "pre-push")->code, 1);
  // pre-commit never ran in this trace, so there is nothing to report even though other hooks
  // failed.
  EXPECT_FALSE(failed_hook_in(trace, "pre-commit"));
  EXPECT_FALSE(failed_hook_in(version(kTop) + version(kChild) + start(kChild, 0, "pre-push") + exit_of(kChild, 0, 1),
                              "pre-push"))
      << "a hook's own Git";
}

TEST(HookTrace, OnlyTheTracesOfProcessesThatAreGoneAreRemoved) {
  namespace fs = std::filesystem;
  // mkdtemp writes the final name over the X characters, so it needs a string it may change.
  std::string pattern = (fs::temp_directory_path() / "tw-traces-XXXXXX").string();
  const std::string data_dir = ::mkdtemp(pattern.data());
  const std::string folder = hook_trace_folder(data_dir);
  fs::create_directories(folder);
  const platform::ProcessIdentity self = platform::current_process();
  // A trace file is named by process number, start time and six letters or digits. This one
  // belongs to the running test process and must stay.
  const std::string mine = std::to_string(self.pid) + "-" + std::to_string(self.start_ticks) + "-Ab12Cd";
  // Ours, from a process that started after this one with the same number, and the others.
  const std::string reused = std::to_string(self.pid) + "-" + std::to_string(self.start_ticks + 1) + "-Ab12Cd";
  // 2147483000 is far above the highest process number Linux gives out, so no live process has it.
  // The second name has a live number but another start time, which is how a reused number is told
  // apart.
  const std::set<std::string> gone = {"2147483000-1-abcDEF", reused};
  // Besides the live process's file, these names miss the pattern in one place each: no numbers at
  // all, seven characters at the end, a start time that is not a number, and a dot among the last
  // six.
  const std::set<std::string> kept = {mine, "notas.txt", "2147483000-1-toolong7", "2147483000-x-abcDEF",
                                      "2147483000-1-ab.DEF"};
  for (const std::set<std::string>* names : {&gone, &kept})
    for (const std::string& name : *names) std::ofstream(folder + "/" + name) << "{}\n";
  // "folder" has six letters, so the name fits the pattern and the process is gone; it stays only
  // because it is a directory. It is empty, so a plain remove would succeed on it.
  fs::create_directory(folder + "/2147483000-2-folder");
  remove_leftover_hook_traces(data_dir);
  // The whole folder is compared, so a file removed by mistake fails the test just as a file left
  // behind does.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename());
  std::set<std::string> expected = kept;
  expected.insert("2147483000-2-folder");
  EXPECT_EQ(left, expected);
  fs::remove_all(data_dir);
}

}  // namespace
}  // namespace tw::git
