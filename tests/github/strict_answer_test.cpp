// The fast strict reader of GitHub's answers: it accepts and refuses exactly what the general
// strict reader does (a table of valid and malformed texts), types numbers the same way, and
// with kept keys builds only those members while still checking the skipped ones.
#include "github/strict_answer.h"

#include <gtest/gtest.h>

#include "core/strict_json.h"
#include "github/repository_record.h"
#include "sample_records.h"

namespace tw::githubtest {
namespace {

using github::parse_strict_answer;

TEST(GitHubStrictAnswer, AgreesWithTheGeneralStrictReader) {
  const std::vector<std::string> texts = {
      // accepted
      "{}",
      "[]",
      "0",
      "-0",
      "1",
      "-1",
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "1.5",
      "-1.5e10",
      "1E+2",
      "1e-2",
      "0.0",
      "true",
      "false",
      "null",
      "\"\"",
      "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
      "\"\\u0000\"",
      "\"\\u00e9\\u20AC\"",
      "\"\\ud83d\\ude00\"",
      "\"canci\xc3\xb3n \xe2\x82\xac \xf0\x9f\x98\x80\"",
      " \t\r\n{\"a\":[1,{\"b\":null}]} \n",
      "{\"a\":1,\"b\":{\"a\":2}}",
      "[[[[[]]]]]",
      "{\"\":1}",
      "{\"a\\u0062\":1,\"ab\":2}",
      // refused
      "",
      " ",
      "{",
      "}",
      "[",
      "[1,]",
      "{\"a\":1,}",
      "{,}",
      "[,1]",
      "{\"a\" 1}",
      "{\"a\":}",
      "{a:1}",
      "{'a':1}",
      "01",
      "-",
      "-a",
      "1.",
      ".5",
      "1e",
      "1e+",
      "+1",
      "0x10",
      "NaN",
      "Infinity",
      "tru",
      "nul",
      "truex",
      "\"abc",
      "\"a\nb\"",
      "\"a\tb\"",
      "\"\\x\"",
      "\"\\u12\"",
      "\"\\u12G4\"",
      "\"\\ud83d\"",
      "\"\\ude00\"",
      "\"\\ud83d\\u0041\"",
      "\"\xff\"",
      "\"\xc3\"",
      "\"\xc0\xaf\"",
      "\"\xe0\x80\xaf\"",
      "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xf8\x88\x80\x80\x80\"",
      "{\"a\":1,\"a\":2}",
      "{\"a\":1,\"a\\u0062\":2,\"ab\":3}",
      "[{\"x\":{\"y\":1,\"y\":1}}]",
      "{} {}",
      "1 2",
      "[] x",
      "\f{}",
      "{}\v",
      "{\"a\":1}\n\n{",
      "[\"a\"\"b\"]",
  };
  for (const std::string& text : texts) {
    auto fast = parse_strict_answer(text);
    auto general = parse_strict_json(text);
    ASSERT_EQ(fast.has_value(), general.has_value()) << "'" << text << "'";
    if (!fast) continue;
    EXPECT_EQ(*fast, *general) << text;
    EXPECT_EQ(fast->type(), general->type()) << text;
    EXPECT_EQ(fast->dump(), general->dump()) << text;
  }
}

// Only space, tab, line feed and carriage return may surround the value: unlike the general
// reader, this one refuses a byte order mark before it and a NUL byte (and whatever follows)
// after it.
TEST(GitHubStrictAnswer, NothingButWhiteSpaceSurroundsTheValue) {
  for (const std::string& text :
       {std::string("\xef\xbb\xbf{}"), std::string("{}\0", 3), std::string("{}\0garbage", 10), std::string("\0{}", 3)})
    EXPECT_FALSE(parse_strict_answer(text)) << text.size();
}

TEST(GitHubStrictAnswer, ARealPageReadsAsTheGeneralReaderReadsIt) {
  const std::string page = sample_repository_page(20);
  auto fast = parse_strict_answer(page);
  auto general = parse_strict_json(page);
  ASSERT_TRUE(fast && general);
  EXPECT_EQ(fast->dump(), general->dump());
}

TEST(GitHubStrictAnswer, KeptKeysAreBuiltAndSkippedMembersStillChecked) {
  const std::string_view keep[] = {"name", "owner", "login"};
  auto read = parse_strict_answer(
      R"([{"name":"a","id":1,"owner":{"login":"ana","id":2,"urls":["x"]},"license":{"name":"MIT"}}])", keep);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->dump(), R"([{"name":"a","owner":{"login":"ana"}}])");

  const std::string refused[] = {
      R"([{"name":"a","skip":{"k":1,"k":2}}])",  // a repeated key inside a skipped member
      R"([{"name":"a","skip":1,"skip":2}])",     // a skipped key given twice
      "[{\"name\":\"a\",\"skip\":\"\xff\"}]",    // bad UTF-8 in a skipped text
      R"([{"name":"a","skip":[1,,2]}])",         // a broken skipped array
      R"([{"name":"a","skip":01}])",             // a bad skipped number
      R"([{"name":"a","skip":"\u12"}])",         // a bad escape in a skipped text
  };
  for (const std::string& text : refused) EXPECT_FALSE(parse_strict_answer(text, keep)) << text;

  // The repository record reads the same from a page read with its own keys.
  const std::string page = sample_repository_page(3);
  auto kept = parse_strict_answer(page, github::kRepositoryKeys);
  auto whole = parse_strict_json(page);
  ASSERT_TRUE(kept && whole);
  for (std::size_t i = 0; i < 3; ++i) {
    auto from_kept = github::read_clone_repository((*kept)[i]);
    auto from_whole = github::read_clone_repository((*whole)[i]);
    ASSERT_TRUE(from_kept && from_whole);
    EXPECT_EQ(github::to_json(*from_kept), github::to_json(*from_whole));
  }
}

TEST(GitHubStrictAnswer, NestingHasALimit) {
  EXPECT_TRUE(parse_strict_answer(std::string(512, '[') + std::string(512, ']')));
  EXPECT_FALSE(parse_strict_answer(std::string(513, '[') + std::string(513, ']')));
  EXPECT_FALSE(parse_strict_answer(std::string(100000, '[')));
}

}  // namespace
}  // namespace tw::githubtest
