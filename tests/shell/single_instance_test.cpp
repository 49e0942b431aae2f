// The single instance's name on the session bus: one per data folder, always a valid name.
#include "shell/single_instance.h"

#include <gtest/gtest.h>

#include <set>

namespace tw {
namespace {

TEST(SingleInstance, EachDataFolderHasItsOwnValidName) {
  const char* folders[] = {
      "/home/ana/.local/share/com.mosslantern.app",      "/tmp/tarnwick-test.1/data-a/com.mosslantern.app",
      "/tmp/tarnwick-test.1/data-b/com.mosslantern.app", "/home/ana/.local/share/com.mosslantern.app/",
      "/datos/canción con espacios/com.mosslantern.app", ""};
  std::set<std::string> names;
  for (const char* folder : folders) {
    const std::string id = instance_id(folder);
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
    EXPECT_EQ(id.rfind("com.mosslantern.app.Data", 0), 0u) << id;
    EXPECT_EQ(id, instance_id(folder));
    names.insert(id);
  }
  EXPECT_EQ(names.size(), std::size(folders));
}

}  // namespace
}  // namespace tw
