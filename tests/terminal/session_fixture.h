// A terminal session store with one real shell (the test's parameter) started in a fresh
// folder, for the tests of sessions on real shells.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "../git/git_test_support.h"
#include "terminal/sessions.h"

namespace tw::terminal {

class TerminalSessionTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    auto found = shell_for_path(GetParam());
    if (!found || !std::filesystem::exists(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    shell = *found;
    std::filesystem::create_directories(repo + "/sub dir");
    std::filesystem::create_directories(repo + "/sub");
  }

  std::string start() {
    auto info = start_terminal_session(store, repo, std::nullopt, {shell});
    EXPECT_TRUE(info.ok()) << (info.ok() ? "" : info.error());
    return info.ok() ? info.value()["sessionId"].get<std::string>() : "";
  }

  Result<TerminalCommandResult> run(const std::string& id, const std::string& command,
                                    std::chrono::milliseconds wait = std::chrono::seconds(60)) {
    return execute_terminal_command(store, id, command, wait);
  }

  TerminalSessionStore store;
  DiscoveredShell shell;
  gittest::TempDir dir;
  std::string repo = dir / "repo";
};

// The shells every session test runs on, named by their program.
inline std::string shell_name(const ::testing::TestParamInfo<std::string>& info) {
  return info.param.substr(info.param.rfind('/') + 1);
}

}  // namespace tw::terminal
