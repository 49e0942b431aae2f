#include "shell/compositing.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(CompositingChoice, VariableChoosesElseTheMachineDecides) {
  struct Case {
    const char* variable;
    bool render_node;
    bool expected;
  };
  const Case cases[] = {
      {nullptr, true, true}, {nullptr, false, false}, {"", true, true},     {"", false, false},
      {"on", false, true},   {"on", true, true},      {"off", true, false}, {"off", false, false},
      {"ON", false, false},  {"1", false, false},     {"yes", true, true},  {"off ", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(use_compositing(c.variable, c.render_node), c.expected)
        << "variable " << (c.variable == nullptr ? "(unset)" : c.variable) << ", render node " << c.render_node;
  }
}

}  // namespace
}  // namespace tw
