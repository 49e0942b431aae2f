// Remote addresses read as Git's local transport reads them: which ones it opens as a folder,
// and which folder.
#include "git/remotes/local_address.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "../working_tree/working_tree_support.h"

namespace tw::git {
namespace {

std::string current_user_home(std::string* name) {
  const passwd* entry = ::getpwuid(::getuid());
  if (entry == nullptr) return {};
  *name = entry->pw_name;
  return entry->pw_dir;
}

TEST(LocalAddress, TheFolderGitsLocalTransportOpens) {
  wttest::ScopedEnv env;
  env.set("HOME", "/casa/ana");
  std::string user;
  const std::string user_home = current_user_home(&user);
  ASSERT_FALSE(user.empty());
  const std::optional<std::string> none;
  struct Case {
    std::string url;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      // Paths, taken from the root when relative, trailing slashes dropped.
      {"/srv/repo", "/srv/repo"},
      {"/srv/repo///", "/srv/repo"},
      {"/", "/"},
      {".", "/r/."},
      {"../otro", "/r/../otro"},
      {"sub/repo.git/", "/r/sub/repo.git"},
      {"./a:b", "/r/./a:b"},
      // The home folder, of this process or of a named user, as the receiving side expands it.
      {"~/r", "/casa/ana/r"},
      {"~", "/casa/ana"},
      {"~/", "/casa/ana"},
      {"~" + user + "/r", user_home + "/r"},
      {"~no-hay-tal-usuario-tw/r", none},
      // file:// URLs: the host dropped, escapes decoded before the host's end is looked for,
      // "%00" kept, a bracketed host skipped whole.
      {"file:///srv/repo", "/srv/repo"},
      {"file://localhost/srv/repo", "/srv/repo"},
      {"file://cualquiera/srv/repo/", "/srv/repo"},
      {"file:///srv/%72epo", "/srv/repo"},
      {"file://%2Fsrv/repo", "/srv/repo"},
      {"file://h%2Fx/srv/repo", "/x/srv/repo"},
      {"file:///srv/%2572", "/srv/%72"},
      {"file:///srv/r%00x", "/srv/r%00x"},
      {"file://[a/b]/srv/repo", "/srv/repo"},
      {"file://u@[a/b]c/srv/repo", "/srv/repo"},
      {"file://host", none},
      // Git reads a local path holding "@[...]" from the bracket's end.
      {"/tmp/x@[y]/z", "/r/]/z"},
      // Other transports, helpers and what Git cannot open.
      {"host:repo", none},
      {"ana@host:/srv/repo", none},
      {"ssh://host/srv/repo", none},
      {"ssh://host/~/repo", none},
      {"git://host/repo", none},
      {"https://host/repo.git", none},
      {"FILE:///srv/repo", none},
      {"ext::sh -c touch% /tmp/x", none},
      {"fd::3", none},
      {"foo::/srv/repo", none},
      {"/srv/a://b", none},
      {"-x", none},
      {"", none},
  };
  for (const Case& c : cases) EXPECT_EQ(local_transport_folder("/r", c.url), c.folder) << c.url;
}

TEST(LocalAddress, WithoutAHomeATildeOpensNothing) {
  wttest::ScopedEnv env;
  env.set("HOME", std::nullopt);
  EXPECT_EQ(local_transport_folder("/r", "~/repo"), std::nullopt);
  EXPECT_EQ(local_transport_folder("/r", "/srv/~/repo"), "/srv/~/repo");
}

}  // namespace
}  // namespace tw::git
