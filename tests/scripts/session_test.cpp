// scripts/session.sh, the private session the tests run in: a run fails for what its own
// programs leave in the temporary folders, and never for what other programs of the machine
// write to /tmp meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <regex>
#include <string>

#include "../git/git_test_support.h"
#include "../support/eventually.h"

namespace tw {
namespace {

using gittest::TempDir;
namespace fs = std::filesystem;

// Runs `inner` (a shell script) as the program of a session run whose scratch folder is made in
// `outer_tmp`, as test.sh runs its tests; `caller` sets variables of the caller's environment.
platform::ChildOutcome session_run(const std::string& outer_tmp, const std::string& inner,
                                   const std::string& caller = "") {
  const std::string script =
      ". '" + std::string(TARNWICK_SOURCE_DIR) + "/scripts/session.sh'\n" + caller + " TMPDIR='" + outer_tmp +
      "' tarnwick_session_run TARNWICK_SESSION_TEST_INSIDE tarnwick-session-test bash -c \"$1\"\n";
  return gittest::run_program(outer_tmp, "/bin/bash", {"-c", script, "bash", inner});
}

struct LeftoverCase {
  const char* name;
  std::string inner;
  int exit_code;
  std::string message;  // in the standard error; empty: nothing
};

TEST(SessionRun, FailsForWhatItsProgramsLeaveInTheirTemporaryFolder) {
  const std::vector<LeftoverCase> cases = {
      {"nothing left", "mktemp -d >/dev/null && rm -r \"$TMPDIR\"/tmp.*", 0, ""},
      {"a folder left", "mkdir \"$TMPDIR/tw-dejado\"", 1,
       "the run left entries in its temporary folders:\n  *SCRATCH*/tmp/tw-dejado\n"},
      {"a file left by a program that ends with an error", "mktemp \"$TMPDIR/tw-archivo.XXXXXX\" >/dev/null; exit 3", 3,
       "*SCRATCH*/tmp/tw-archivo."},
  };
  for (const LeftoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir outer;
    auto outcome = session_run(outer.path(), "echo \"$TARNWICK_TEST_SCRATCH\"; " + c.inner);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    const std::string scratch = gittest::trimmed(outcome.out);
    ASSERT_EQ(scratch.rfind(outer.path() + "/tarnwick-session-test.", 0), 0u) << scratch;
    std::string message = c.message;
    if (auto at = message.find("*SCRATCH*"); at != std::string::npos) message.replace(at, 9, scratch);
    if (message.empty()) {
      EXPECT_EQ(outcome.err.find("the run left"), std::string::npos) << outcome.err;
    } else {
      EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(fs::exists(scratch)) << "the scratch folder stays";
  }
}

// The run's programs get their TMPDIR inside the scratch folder, so what they make there is
// theirs; what appears in /tmp meanwhile, here a folder as Python's tempfile makes it, is not.
TEST(SessionRun, PassesWhenAnotherProgramWritesToTmpMeanwhile) {
  TempDir outer;
  const std::string started = outer / "started";
  const std::string written = outer / "written";
  auto run = std::async(std::launch::async, [&] {
    return session_run(outer.path(), "case \"$TMPDIR\" in \"$TARNWICK_TEST_SCRATCH\"/*) ;; *) exit 5 ;; esac\n: > '" +
                                         started + "'\nwhile [ ! -e '" + written + "' ]; do sleep 0.01; done\n");
  });
  ASSERT_TRUE(testsupport::eventually([&] { return fs::exists(started); }));
  std::string other = "/tmp/tmpaj3k_x9q.XXXXXX";
  ASSERT_NE(::mkdtemp(other.data()), nullptr);
  gittest::write_file(written, "");
  auto outcome = run.get();
  fs::remove_all(other);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err.find("the run left"), std::string::npos) << outcome.err;
}

// A virtual display keeps its socket in /tmp whatever TMPDIR says: the run's own display,
// stopped as the run ends, removes it; killed, it leaves it, and the run fails naming it (it is
// removed here after).
TEST(SessionRun, FailsForTheSocketItsOwnDisplayLeaves) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "stopped");
    TempDir outer;
    auto outcome =
        session_run(outer.path(), std::string(". '") + TARNWICK_SOURCE_DIR +
                                      "/scripts/session.sh'\ntarnwick_session_start || exit 4\necho \"$DISPLAY\"\n" +
                                      (killed ? "kill -KILL $tarnwick_session_xvfb\nwait\n" : ""));
    const std::string display = gittest::trimmed(outcome.out);
    ASSERT_TRUE(std::regex_match(display, std::regex(":[0-9]+"))) << outcome.out << outcome.err;
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    if (killed) {
      EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
      EXPECT_NE(outcome.err.find("the run left entries in its temporary folders:\n  " + socket + "\n"),
                std::string::npos)
          << outcome.err;
      fs::remove(socket);
      fs::remove("/tmp/.X" + display.substr(1) + "-lock");
    } else {
      EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
      EXPECT_EQ(outcome.err.find("the run left"), std::string::npos) << outcome.err;
    }
  }
}

// The session's bus starts before the session's display does, and the services it starts on
// demand (the accessibility bus and its registry, which the toolkit and the web view ask for)
// work on the display it carries: it carries neither the caller's display nor, for a session
// run inside another, the display of the running session.
TEST(SessionRun, ItsBusCarriesNoDisplayOfTheCaller) {
  // Prints the DISPLAY the session bus was started with ("none" without one), and the one the
  // program itself has.
  const std::string report =
      "pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
      "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.DBus | "
      "sed -n 's/.*uint32 \\([0-9]*\\).*/\\1/p')\n"
      "display=$(tr '\\0' '\\n' </proc/$pid/environ | sed -n 's/^DISPLAY=//p')\n"
      "echo \"bus display: ${display:-none}; own: ${DISPLAY:-none}\"\n";
  struct Case {
    const char* name;
    std::string inner;
    std::regex out;
  };
  const std::string session = std::string(". '") + TARNWICK_SOURCE_DIR + "/scripts/session.sh'\n";
  const std::vector<Case> cases = {
      {"a run started from a desktop", report, std::regex("bus display: none; own: none\n")},
      {"a session run inside the running one",
       session + "tarnwick_session_start || exit 4\necho \"outer: $DISPLAY\"\ntarnwick_session_nested inner bash -c '" +
           std::regex_replace(report, std::regex("'"), "'\\''") + "'\n",
       std::regex("outer: (:[0-9]+)\nbus display: none; own: (?!\\1\n):[0-9]+\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir outer;
    auto outcome = session_run(outer.path(), c.inner, "DISPLAY=:97 WAYLAND_DISPLAY=wayland-97");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(std::regex_match(outcome.out, c.out)) << outcome.out << outcome.err;
  }
}

}  // namespace
}  // namespace tw
