// Percent-decoding shared by the link rules and the reading of local remote addresses.
#include "core/percent_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

// Decoding is a single pass: "%2541" becomes "%41" and is not decoded again to "A". In "%%41" the
// first percent has no two hex digits after it and stays, then "%41" gives "A".
TEST(PercentDecode, DecodesEveryPairOfHexDigitsAndLeavesAnyOtherPercent) {
  struct Case {
    std::string text, decoded;
  };
  const Case cases[] = {
      {"", ""},
      {"sin escapes", "sin escapes"},
      {"%72epo", "repo"},
      {"a%2Fb%2fc", "a/b/c"},
      {"%C3%B1", "ñ"},
      {"%41%42", "AB"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%4g%g4", "%4g%g4"},
      {"%%41", "%A"},
      {"%2541", "%41"},
      {"fin%20", "fin "},
      {std::string("a%00b"), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_decode(c.text), c.decoded) << c.text;
}

TEST(PercentDecode, AnEscapeIsAPercentWithTwoHexDigitsAfterIt) {
  EXPECT_TRUE(percent_escape_at("%aF", 0));
  EXPECT_TRUE(percent_escape_at("x%00", 1));
  EXPECT_FALSE(percent_escape_at("%a", 0));
  EXPECT_FALSE(percent_escape_at("%ag", 0));
  EXPECT_FALSE(percent_escape_at("a%1", 1));
  EXPECT_FALSE(percent_escape_at("x41", 0));
  // Position 3 is the end of the text, which must answer false and not read beyond it.
  EXPECT_FALSE(percent_escape_at("%41", 3));
}

}  // namespace
}  // namespace tw
