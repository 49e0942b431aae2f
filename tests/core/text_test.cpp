#include "core/text.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(DecodeUtf8Lossy, ReplacesEachInvalidSequence) {
  struct Case {
    std::string bytes, expected;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"canci\xC3\xB3n", "canci\xC3\xB3n"},
      {"caf\xE9!", "caf\xEF\xBF\xBD!"},                          // Latin-1 é
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated sequence: one replacement
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // emoji kept
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: two replacements
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(take_utf8_lossy(c.bytes), c.expected) << c.bytes;
  }
  EXPECT_FALSE(is_valid_utf8("caf\xE9"));
  EXPECT_TRUE(is_valid_utf8("canci\xC3\xB3n"));
}

TEST(DecodeUtf8Lossy, FindsEachSequenceWhereverItFallsInLongAsciiRuns) {
  // Runs longer than a machine word, with the non-ASCII bytes at every offset around the
  // word edges and at the very end.
  for (std::size_t before = 0; before < 20; ++before) {
    for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 16u}) {
      std::string head(before, 'a'), tail(after, 'z');
      std::string bad = head + "\xE9" + tail;
      EXPECT_FALSE(is_valid_utf8(bad)) << before << " " << after;
      EXPECT_EQ(decode_utf8_lossy(bad), head + "\xEF\xBF\xBD" + tail) << before << " " << after;
      std::string good = head + "\xC3\xB3" + tail;
      EXPECT_TRUE(is_valid_utf8(good)) << before << " " << after;
      EXPECT_EQ(take_utf8_lossy(good), good);
      EXPECT_TRUE(is_valid_utf8(head + tail));
    }
  }
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"  done \n", "done"},
      {"\t\v\f\r\n x", "x"},
      {"\xC2\xA0nbsp\xE3\x80\x80", "nbsp"},                  // U+00A0 and U+3000
      {"\xE2\x80\xA8line\xE2\x80\xAF", "line"},              // U+2028 and U+202F
      {"\xE2\x80\x8Bzero-width", "\xE2\x80\x8Bzero-width"},  // U+200B is not white space
      {"a b", "a b"},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.text), c.expected) << c.text;
}

TEST(Split, WhitespaceLinesAndLimits) {
  EXPECT_EQ(split_whitespace(" a\tb \xC2\xA0 c "), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(split_lines("a\r\nb\n\nc\n"), (std::vector<std::string_view>{"a", "b", "", "c"}));
  EXPECT_EQ(split_lines("a\rb"), (std::vector<std::string_view>{"a\rb"}));
  EXPECT_EQ(splitn("1 2 3 4", ' ', 3), (std::vector<std::string_view>{"1", "2", "3 4"}));
  EXPECT_EQ(split("a,,b", ','), (std::vector<std::string_view>{"a", "", "b"}));
}

TEST(Numbers, ReadDecimalWithOptionalSign) {
  EXPECT_EQ(parse_u64("+42"), 42u);
  EXPECT_EQ(parse_u64("18446744073709551615"), UINT64_MAX);
  EXPECT_FALSE(parse_u64("18446744073709551616"));
  for (const char* bad : {"", "+", "-1", "1x", " 1", "0x10"}) EXPECT_FALSE(parse_u64(bad)) << bad;
  EXPECT_EQ(parse_u32("4294967295"), 4294967295u);
  EXPECT_FALSE(parse_u32("4294967296"));
  EXPECT_EQ(parse_i32("-2147483648"), INT32_MIN);
  EXPECT_EQ(parse_i32("+7"), 7);
  EXPECT_FALSE(parse_i32("2147483648"));
  EXPECT_FALSE(parse_i32("x"));
}

}  // namespace
}  // namespace tw
