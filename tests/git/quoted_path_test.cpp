/*
 * Checks by table that unquote_git_path decodes a path in Git's quoted form and returns other text
 * unchanged.
 */
#include "git/quoted_path.h"

#include <gtest/gtest.h>

namespace tw::git {
namespace {

TEST(UnquoteGitPath, DecodesCQuotedPathsAndKeepsOthers) {
  struct Case {
    std::string field, expected;
  };
  // The octal escapes \303\263 become the two bytes C3 B3, and a lone quote, which nothing closes,
  // stays.
  const Case cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"\"tab\\there\"", "tab\there"},
      {"\"new\\nline\"", "new\nline"},
      {"\"quote\\\"and\\\\slash\"", "quote\"and\\slash"},
      {"\"canci\\303\\263n.txt\"", "canci\xC3\xB3n.txt"},
      {"\"", "\""},
  };
  for (const auto& c : cases) EXPECT_EQ(unquote_git_path(c.field), c.expected) << c.field;
}

}  // namespace
}  // namespace tw::git
