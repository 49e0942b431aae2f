// The page's messages as the command bridge reads them, before any key or command is looked at.
#include "shell/bridge_message.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json_depth.h"

namespace tw {
namespace {

// Gives valid JSON nested exactly `levels` deep: arrays(2) is [[]].
std::string arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(BridgeMessage, TakesACommandOrARunsRequestAndRefusesTheRest) {
  const std::string shape = "invalid bridge message: expected {cmd, args, key}";
  const std::string deep(kJsonTooDeep);
  struct Case {
    std::string raw;
    std::string error;  // empty: read
  };
  // The message and its args are two levels already, so kJsonDepthLimit - 2 arrays reach the limit
  // exactly and are read, while one more is refused. The 300,000 open braces never close, yet the
  // answer must be the depth error and not the shape error that a single "{" gets.
  const Case cases[] = {
      {R"({"cmd":"list_tags","args":{"repoPath":"/r"},"key":"k"})", ""},
      {R"({"pull":"1-2","key":"k"})", ""},
      {R"({"cmd":"list_tags","args":{"a":)" + arrays(kJsonDepthLimit - 2) + "},\"key\":\"k\"}", ""},
      {R"({"cmd":"list_tags","args":{"a":)" + arrays(kJsonDepthLimit - 1) + "},\"key\":\"k\"}", deep},
      {R"({"cmd":"list_tags","args":{"a":)" + arrays(70'000) + R"(,"b":1},"key":"k"})", deep},
      {R"({"cmd":"save_workspace_state","args":{"state":)" + arrays(70'000) + R"(},"key":"k"})", deep},
      {std::string(300'000, '{'), deep},
      {R"({"cmd":"list_tags","args":{}})", shape},
      {R"({"cmd":1,"key":"k"})", shape},
      {R"(["cmd","key"])", shape},
      {"{", shape},
  };
  for (const Case& c : cases) {
    auto read = read_bridge_message(c.raw);
    if (c.error.empty()) {
      EXPECT_TRUE(read) << c.raw.substr(0, 60) << ": " << read.error();
    } else {
      // Must stop the test when the message was read after all, since the lines below look into
      // the error.
      ASSERT_FALSE(read) << c.raw.substr(0, 60);
      EXPECT_EQ(read.error(), c.error);
      EXPECT_EQ(read.err().kind, ErrKind::Validation);
    }
  }
}

}  // namespace
}  // namespace tw
