// The operation files in the data folder are read as text from outside: a file nested far past
// the depth limit is answered as damaged, kind io, through the real dispatcher in a process of
// its own (so a stack overflow would show as a crash, not take the tests with it).
#include <gtest/gtest.h>

#include <string>

#include "../working_tree/working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

class OperationFiles : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
    env.set("XDG_DATA_HOME", data_home);
    init_with_identity(repo);
    commit_files(repo, {{"a.txt", "uno\n"}}, "primero");
    fs::create_directories(data_dir);
  }
  std::string data_home = dir / "data";
  std::string data_dir = data_home + "/com.mosslantern.app";
};

TEST_F(OperationFiles, AFileNestedFarPastTheLimitIsDamagedNotACrash) {
  const std::string levels(70'000, '[');
  const std::string nested = "{\"a\":" + levels + std::string(70'000, ']') + ",\"b\":1}";
  const std::string deep = "Los datos recibidos tienen demasiados niveles anidados y no se pueden leer.";
  struct Case {
    const char* file;
    const char* command;
    std::string damaged;
  };
  const Case cases[] = {
      {"rebase-operations.json", "get_pending_rebase", "El estado de rebases pendientes está dañado: "},
      {"merge-operations.json", "get_pending_merge", "El estado de merges pendientes está dañado: "},
      {"rebase-push-states.json", "get_rebase_push_state", "El estado de Push del rebase está dañado: "},
  };
  const std::string args = Json{{"repoPath", repo}}.dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write_file(data_dir + "/" + c.file, nested);
    EXPECT_EQ(invoke(c.command, args), Json({{"error", c.damaged + deep}, {"kind", "io"}}).dump());
    fs::remove(data_dir + "/" + c.file);
    EXPECT_EQ(invoke(c.command, args), "{\"ok\":null}") << "the file gone, nothing is pending";
  }
}

}  // namespace
}  // namespace tw::git
