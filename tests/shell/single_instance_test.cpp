// The single instance: one valid bus name per data folder, whatever way its path is written,
// and the data folder's lock that keeps a second window off the same data when no bus joins
// the two starts.
#include "shell/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace tw {
namespace {

struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-instance.XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// Whether the start goes on to open a window of its own.
bool runs_a_window(const Instance& instance) {
  return instance.role == InstanceRole::Primary || instance.role == InstanceRole::Alone;
}

TEST(SingleInstance, EachDataFolderHasItsOwnValidName) {
  const char* folders[] = {
      "/home/ana/.local/share/com.mosslantern.app", "/tmp/tarnwick-test.1/data-a/com.mosslantern.app",
      "/tmp/tarnwick-test.1/data-b/com.mosslantern.app", "/datos/canción con espacios/com.mosslantern.app", ""};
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

// Every way of writing one folder names one instance; another folder names another.
TEST(SingleInstance, OneFolderHasOneNameHoweverItsPathIsWritten) {
  ScratchFolder scratch;
  const std::string data = scratch.path + "/data";
  const std::string missing = scratch.path + "/not-yet";
  std::filesystem::create_directory(data);
  std::filesystem::create_directory(scratch.path + "/other");
  std::filesystem::create_directory_symlink(data, scratch.path + "/link");
  const struct {
    const char* how;
    std::string folder;
    std::string same_as;
  } cases[] = {
      {"a trailing slash", data + "/", data},
      {"a doubled slash", scratch.path + "//data", data},
      {"a dot step", scratch.path + "/./data", data},
      {"a dot-dot step", scratch.path + "/other/../data", data},
      {"a symbolic link", scratch.path + "/link", data},
      {"a missing folder with a trailing slash", missing + "/", missing},
      {"a missing folder with a dot step", scratch.path + "/./not-yet", missing},
  };
  for (const auto& c : cases) EXPECT_EQ(instance_id(c.folder), instance_id(c.same_as)) << c.how;
  EXPECT_NE(instance_id(scratch.path + "/other"), instance_id(data));
  EXPECT_NE(instance_id(missing), instance_id(data));
}

// Without a session bus the second start on one data folder, written another way, does not
// run a window beside the first; once the first lets go, a start runs again.
TEST(SingleInstance, WithoutABusTheDataFolderLockKeepsASecondStartOut) {
  ScratchFolder scratch;
  const std::string data = scratch.path + "/data";
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> saved_bus = bus ? std::optional<std::string>(bus) : std::nullopt;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + scratch.path + "/no-bus").c_str(), 1);
  GDBusConnection* reachable = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (reachable == nullptr) {
    Instance first = claim_instance(data, false);
    EXPECT_TRUE(runs_a_window(first));
    Instance second = claim_instance(scratch.path + "//./data/", false);
    EXPECT_FALSE(runs_a_window(second)) << "a second window on the same data";
    EXPECT_NE(second.role, InstanceRole::HandedOver) << "there is no bus to hand over on";
    Instance driven = claim_instance(data, true);
    EXPECT_TRUE(runs_a_window(driven)) << "an automation run always gets its window";
    release_instance(first);
    Instance later = claim_instance(data, false);
    EXPECT_TRUE(runs_a_window(later));
    for (Instance* instance : {&first, &driven, &later})
      if (instance->app != nullptr) g_object_unref(instance->app);
  }
  if (saved_bus)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus->c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (reachable != nullptr) {
    g_object_unref(reachable);
    GTEST_SKIP() << "this process keeps a session bus connection open";
  }
}

}  // namespace
}  // namespace tw
