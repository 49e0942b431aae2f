// The nesting check every outside JSON text passes before it is parsed.
#include "core/json_depth.h"

#include <gtest/gtest.h>

#include <string>

#include "core/strict_json.h"

namespace tw {
namespace {

std::string arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }
std::string objects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "{\"k\":";
  text += "1";
  return text + std::string(levels, '}');
}

TEST(JsonDepth, CountsOnlyTheBracketsOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool within;
  };
  const Case cases[] = {
      {"", 2, true},
      {"1", 0, true},
      {"[]", 0, false},
      {arrays(2), 2, true},
      {arrays(3), 2, false},
      {objects(2), 2, true},
      {objects(3), 2, false},
      {"[{\"a\":[1]}]", 3, true},
      {"[{\"a\":[[1]]}]", 3, false},
      // Siblings do not add up: the depth goes back down after each one.
      {"[[1],[2],[3],[4]]", 2, true},
      // Brackets inside strings are text, escaped quotes included.
      {"[\"[[[[{{{{\"]", 1, true},
      {"[\"\\\"[[[[\"]", 1, true},
      {"[\"\\\\\",[[1]]]", 2, false},
      // Stray closing brackets never make room for deeper ones.
      {"]]]]" + arrays(3), 2, false},
      // The limit as given to everything from outside.
      {arrays(kJsonDepthLimit), kJsonDepthLimit, true},
      {arrays(kJsonDepthLimit + 1), kJsonDepthLimit, false},
      {std::string(300'000, '['), kJsonDepthLimit, false},
  };
  for (const Case& c : cases) EXPECT_EQ(json_depth_within(c.text, c.limit), c.within) << c.text.substr(0, 40);
}

TEST(JsonDepth, StrictReadingRefusesATextNestedPastTheLimit) {
  EXPECT_TRUE(parse_strict_json(arrays(kJsonDepthLimit)));
  EXPECT_FALSE(parse_strict_json(arrays(kJsonDepthLimit + 1)));
  EXPECT_FALSE(parse_strict_object("{\"a\":" + arrays(70'000) + ",\"b\":1}"));
}

}  // namespace
}  // namespace tw
