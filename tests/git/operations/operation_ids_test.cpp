// The identifiers and times of merge and rebase operations.
#include "git/operations/operation_ids.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>

namespace tw::git::operations {
namespace {

// Mints merge and rebase identifiers in one process and checks their shape, their uniqueness over
// a tight loop, and the clock's unit.
TEST(OperationIdentifiers, AreDistinctWithinOneMillisecondAndUseOnlyLettersDigitsAndHyphens) {
  std::set<std::string> seen;
  const std::regex merge_form("merge-[0-9]+-[0-9]+-[0-9]+");
  for (int i = 0; i < 200; ++i) {
    std::string id = new_merge_operation_id();
    EXPECT_TRUE(std::regex_match(id, merge_form)) << id;
    // `second` is false when the set already holds the id, so a repeat fails here.
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
  EXPECT_TRUE(std::regex_match(new_rebase_operation_id(), std::regex("rebase-[0-9]+-[0-9]+-[0-9]+")));
  std::string id = new_merge_operation_id();
  // The hyphens on both sides demand a whole number, and rule out the last one.
  EXPECT_NE(id.find("-" + std::to_string(::getpid()) + "-"), std::string::npos);
  std::uint64_t now = unix_millis_now();
  // A clock counting seconds would stay about a thousandfold below this bound.
  EXPECT_GT(now, 1700000000000u);
}

}  // namespace
}  // namespace tw::git::operations
