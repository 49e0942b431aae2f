#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../support/eventually.h"
#include "../support/inherited_signals.h"
#include "../support/process_gone.h"
#include "platform/desktop_opener.h"

namespace tw::platform {
namespace {

ChildOutcome sh(const std::string& script, std::optional<std::string_view> input = {}, std::string cwd = "/") {
  ChildSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", script};
  spec.cwd = std::move(cwd);
  spec.input = input;
  return run_child(spec);
}

std::vector<int> descriptors(bool inheritable_only) {
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(entry.path().filename().string());
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && (!inheritable_only || (flags & FD_CLOEXEC) == 0)) fds.push_back(fd);
  }
  return fds;
}

// Descriptors of a child's listing that it did not inherit from the test process itself
// (the environment running the tests may hand down a few).
std::size_t foreign_descriptors(const std::string& listing, const std::vector<int>& inherited) {
  std::size_t count = 0;
  std::istringstream in(listing);
  int fd;
  while (in >> fd)
    if (fd > 2 && std::find(inherited.begin(), inherited.end(), fd) == inherited.end()) ++count;
  return count;
}

TEST(RunChild, DrainsMegabytesOnBothOutputsAtOnce) {
  // Each output is far larger than a pipe buffer; reading one to its end before the other
  // would leave the child blocked on the second forever.
  auto run =
      sh("i=0; while [ $i -lt 40 ]; do head -c 131072 /dev/zero; head -c 131072 /dev/zero >&2; i=$((i+1)); done");
  ASSERT_EQ(run.failure, ChildFailure::None);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.size(), 40u * 131072u);
  EXPECT_EQ(run.err.size(), 40u * 131072u);
}

TEST(RunChild, ShowsStandardOutputAsItGrows) {
  // Far more than one read takes: the reader is shown each step, every one a longer prefix.
  ChildSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", "seq 1 60000; echo other >&2"};
  spec.cwd = "/";
  std::vector<std::string> seen;
  spec.on_output = [&](std::string_view so_far) { seen.emplace_back(so_far); };
  auto run = run_child(spec);
  ASSERT_EQ(run.failure, ChildFailure::None);
  EXPECT_EQ(run.err, "other\n");
  ASSERT_GT(seen.size(), 1u);
  EXPECT_EQ(seen.back(), run.out);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_LT(seen[i - 1].size(), seen[i].size());
    EXPECT_TRUE(seen[i].starts_with(seen[i - 1]));
  }
}

TEST(RunChild, FeedsInputWhileDrainingOutput) {
  std::string input(6 * 1024 * 1024, 'x');
  auto run = sh("cat; echo done >&2", input);
  ASSERT_EQ(run.failure, ChildFailure::None);
  EXPECT_EQ(run.out, input);
  EXPECT_EQ(run.err, "done\n");
}

TEST(RunChild, ChildThatExitsBeforeReadingInputIsAWriteFailure) {
  std::string input(8 * 1024 * 1024, 'p');
  auto run = sh("exit 3", input);
  EXPECT_EQ(run.failure, ChildFailure::Write);
  EXPECT_EQ(run.failure_text, "Broken pipe");
  // Still alive, and the next run works.
  EXPECT_EQ(sh("echo ok").out, "ok\n");
}

TEST(RunChild, EmptyInputEndsAtOnceAndNoInputIsTheNullDevice) {
  EXPECT_EQ(sh("wc -c", std::string_view{}).out, "0\n");
  EXPECT_EQ(sh("readlink /proc/self/fd/0").out, "/dev/null\n");
}

TEST(RunChild, ReportsTheSystemTextWhenItCannotStart) {
  struct Case {
    std::string program, cwd;
  };
  const Case cases[] = {
      {"/bin/sh", "/nonexistent/folder"},
      {"/nonexistent/git", "/"},
      {"git", "/"},  // a bare name is never looked up in the working folder
  };
  for (const auto& c : cases) {
    ChildSpec spec;
    spec.program = c.program;
    spec.args = {"-c", "true"};
    spec.cwd = c.cwd;
    auto run = run_child(spec);
    EXPECT_EQ(run.failure, ChildFailure::Start) << c.program << " " << c.cwd;
    EXPECT_EQ(run.failure_text, "No such file or directory");
  }
}

TEST(RunChild, StartsTheChildInItsOwnSessionOrOnlyItsOwnGroup) {
  const std::string own_session = std::to_string(::getsid(0));
  for (bool new_session : {true, false}) {
    ChildSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", "read -r pid comm state ppid pgrp session rest < /proc/$$/stat; echo \"$$ $pgrp $session\""};
    spec.cwd = "/";
    spec.new_session = new_session;
    auto run = run_child(spec);
    ASSERT_EQ(run.failure, ChildFailure::None);
    std::string pid = run.out.substr(0, run.out.find(' '));
    EXPECT_EQ(run.out, pid + " " + pid + " " + (new_session ? pid : own_session) + "\n") << new_session;
  }
}

TEST(RunChild, EnvironmentRemovalsThenPairsLaterWinning) {
  ::setenv("TW_PROCESS_TEST_DROP", "inherited", 1);
  ChildSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", "echo \"${TW_PROCESS_TEST_DROP-unset}|$TW_A|$TW_B\""};
  spec.cwd = "/";
  spec.env_remove = {"TW_PROCESS_TEST_DROP"};
  spec.env_set = {{"TW_A", "first"}, {"TW_B", "b"}, {"TW_A", "second"}};
  auto run = run_child(spec);
  ::unsetenv("TW_PROCESS_TEST_DROP");
  EXPECT_EQ(run.out, "unset|second|b\n");
}

TEST(RunChild, ChildrenInheritNoPipeOfConcurrentRuns) {
  const std::size_t before = descriptors(false).size();
  const std::vector<int> inherited = descriptors(true);
  // A long run in another thread holds its pipes open while we start other children; each
  // of them may hold only its standard descriptors and the one ls opens for its listing.
  std::string input(16 * 1024 * 1024, 'c');
  std::thread busy([&] { EXPECT_EQ(sh("cat >/dev/null; echo fed", input).out, "fed\n"); });
  for (int i = 0; i < 20; ++i) {
    auto run = sh("ls /proc/self/fd");
    EXPECT_EQ(foreign_descriptors(run.out, inherited), 1u) << run.out;
  }
  busy.join();
  EXPECT_EQ(descriptors(false).size(), before);
}

TEST(RunChild, ArgumentsWithNulBytesAreRefused) {
  ChildSpec spec;
  spec.program = "/bin/echo";
  spec.args = {std::string("a\0b", 3)};
  spec.cwd = "/";
  auto run = run_child(spec);
  EXPECT_EQ(run.failure, ChildFailure::Start);
  EXPECT_EQ(run.failure_text, "Invalid argument");
}

TEST(RunChild, EndsWithTheChildThoughAProgramItStartedKeepsItsOutputs) {
  // The child leaves a helper behind that holds its outputs until the test lets it go: the run
  // ends with the child, and what the child wrote is all there. The helper is let go and waited
  // for before its folder goes, so nothing of the test outlives it.
  std::string folder = (std::filesystem::temp_directory_path() / "tw-process-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string release = std::string(folder) + "/release";
  const std::string helper_pid = std::string(folder) + "/helper.pid";
  ChildSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", "(while [ ! -e '" + release + "' ]; do sleep 0.05; done; echo late) & echo $! > '" + helper_pid +
                         "'; echo out; echo err >&2"};
  spec.cwd = "/";
  spec.time_limit = std::chrono::minutes(1);
  auto run = run_child(spec);
  std::ofstream(release).put('\n');
  int helper = 0;
  std::ifstream(helper_pid) >> helper;
  const bool helper_ended = helper > 0 && testsupport::eventually([&] { return testsupport::process_gone(helper); });
  if (helper > 0 && !helper_ended) ::kill(helper, SIGKILL);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(helper_ended) << "the helper " << helper << " did not end once let go";
  ASSERT_EQ(run.failure, ChildFailure::None) << run.failure_text;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "out\n");
  EXPECT_EQ(run.err, "err\n");
}

TEST(RunChild, SignalledChildHasNonZeroExitCode) {
  auto run = sh("kill -TERM $$");
  ASSERT_EQ(run.failure, ChildFailure::None);
  EXPECT_EQ(run.exit_code, 128 + 15);
}

// Started from a script's background job, this process ignores SIGINT and SIGQUIT, and a
// thread may block signals: none of it reaches a program it starts, whichever way it starts it.
struct Starter {
  const char* name;
  // Starts a program that writes its signal lines of /proc/self/status to `out`.
  Status (*start)(const std::string& out);
};

Status through_run_child(const std::string& out, bool new_session) {
  ChildSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", "exec grep '^Sig' /proc/self/status > '" + out + "'"};
  spec.cwd = "/";
  spec.new_session = new_session;
  auto run = run_child(spec);
  if (run.failure != ChildFailure::None || run.exit_code != 0) return Err(ErrKind::Other, run.failure_text + run.err);
  return ok_status();
}

const Starter kStarters[] = {
    {"a child in a session of its own", [](const std::string& out) { return through_run_child(out, true); }},
    {"a child in a group of its own", [](const std::string& out) { return through_run_child(out, false); }},
    {"a program the desktop opener starts",
     [](const std::string& out) {
       const std::string program = out + ".sh";
       std::ofstream(program) << "#!/bin/sh\ngrep '^Sig' /proc/$$/status > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
       std::filesystem::permissions(program, std::filesystem::perms::owner_all);
       return open_with_program(program, out);
     }},
};

TEST(RunChild, EveryProgramStartsWithEverySignalAtItsDefault) {
  testsupport::InheritedSignals inherited({SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGPIPE},
                                          {SIGINT, SIGQUIT, SIGTERM, SIGUSR1});
  char pattern[] = "/tmp/tw-signals-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  for (const Starter& starter : kStarters) {
    SCOPED_TRACE(starter.name);
    const std::string out = folder + "/" + std::to_string(&starter - kStarters);
    auto started = starter.start(out);
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(testsupport::eventually([&] {
      std::ifstream in(out);
      std::stringstream text;
      text << in.rdbuf();
      return text.str().find("SigCgt:") != std::string::npos;
    }));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_NE(text.str().find("SigIgn:"), std::string::npos) << text.str();
    EXPECT_EQ(testsupport::signals_not_at_default(text.str()), "") << text.str();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tw::platform
