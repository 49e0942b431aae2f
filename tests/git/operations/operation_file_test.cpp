// The operation files in the data folder are read as text from outside: a file nested far past
// the depth limit is answered as damaged, kind io, through the real dispatcher in a process of
// its own (so a stack overflow would show as a crash, not take the tests with it). No file is
// written longer than a read takes.
#include "git/operations/operation_file.h"

#include <gtest/gtest.h>

#include <string>

#include "../working_tree/working_tree_support.h"
#include "platform/local_files.h"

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

TEST_F(OperationFiles, ARecordListLongerThanAReadTakesIsNeverWritten) {
  using operations::kRebaseOperationFile;
  const std::string path = data_dir + "/" + std::string(kRebaseOperationFile.name);
  write_file(path, "[]");
  // Pretty-printed, the one text takes its quotes, the brackets and the indent besides.
  const Json longest = Json::array({std::string(platform::kLargestOwnFile - 8, 'x')});
  ASSERT_TRUE(operations::write_operation_array(data_dir, kRebaseOperationFile, longest));
  EXPECT_EQ(fs::file_size(path), platform::kLargestOwnFile);
  const Json longer = Json::array({std::string(platform::kLargestOwnFile - 7, 'x')});
  auto refused = operations::write_operation_array(data_dir, kRebaseOperationFile, longer);
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error(),
      "No se pudo guardar el estado del rebase: ocuparía más de 64 MiB, más que cualquier archivo que lea Tarnwick");
  EXPECT_EQ(refused.err().kind, ErrKind::Io);
  EXPECT_EQ(fs::file_size(path), platform::kLargestOwnFile) << "the file stays as it was";
}

}  // namespace
}  // namespace tw::git
