// What clones and local repository creation share: the root Git reports and the message for
// a destination folder that cannot be listed.
#include "git/created_repository.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

TEST(CreatedRepository, TheCreatedRootIsResolvedByGit) {
  TempDir dir;
  auto outside = resolve_created_repository_root(dir.path(), system_git());
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error(),
            "Git no encontró ningún repositorio en esta carpeta: puede que se haya movido o eliminado.");
  EXPECT_NE(outside.err().detail.find("not a git repository"), std::string::npos) << outside.err().detail;

  init_repo(dir / "repo");
  std::filesystem::create_directories(dir / "repo/inner");
  auto root = resolve_created_repository_root(dir / "repo/inner", system_git());
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(root.value(), std::filesystem::canonical(dir / "repo").string());
}

TEST(CreatedRepository, AnUnreadableDestinationIsNamed) {
  EXPECT_EQ(destination_read_error(std::make_error_code(std::errc::permission_denied)),
            "No se pudo revisar la carpeta destino: Permission denied");
}

}  // namespace
}  // namespace tw::git
