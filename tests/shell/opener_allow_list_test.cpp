// The shell's opener applies the interface's allow-list: the same table of addresses that
// the interface's tests check its own list against.
#include <gtest/gtest.h>

#include <fstream>

#include "core/json.h"
#include "shell/link_allow_list.h"
#include "shell/permissions.h"

namespace tw {
namespace {

TEST(OpenerAllowList, AgreesWithTheInterfaceOnEveryAddressOfTheSharedTable) {
  std::ifstream file(TARNWICK_SOURCE_DIR "/tests/shell/data/opener_addresses.json");
  ASSERT_TRUE(file.good());
  const Json table = Json::parse(file);
  std::size_t allowed = 0;
  for (const Json& c : table) {
    const std::string url = c["url"];
    EXPECT_EQ(opener_url_allowed(url), c["allowed"].get<bool>()) << Json(url).dump();
    allowed += c["allowed"].get<bool>() ? 1 : 0;
  }
  EXPECT_GT(allowed, 20u);
  EXPECT_GT(table.size() - allowed, 20u);
}

TEST(OpenerAllowList, RefusesBytesThePageCouldNeverSend) {
  for (std::string url : {std::string("https://github.com/\xff"), std::string("https://github.com/x\0y", 22)})
    EXPECT_FALSE(is_allowed_external_url(url)) << Json(url).dump(-1, ' ', false, Json::error_handler_t::replace);
  // A host written outside ASCII is not mapped onto an allowed one.
  EXPECT_FALSE(is_allowed_external_url("https://\xef\xbd\x87ithub.com/x"));
}

}  // namespace
}  // namespace tw
