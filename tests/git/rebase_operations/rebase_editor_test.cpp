// The editor files of an interactive rebase: the plan, the reword messages, the queue, the
// pointer and the two sh scripts, written once and kept across continued runs.
#include "git/rebase_operations/rebase_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../git_test_support.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::git::rebases {
namespace {

using namespace gittest;
using enum RebaseTodoAction;

RebaseOperation interactive_record(std::vector<RebaseTodoItem> plan) {
  RebaseOperation operation;
  operation.operation_id = "rebase-1-2-3";
  operation.interactive = true;
  operation.interactive_todo = std::move(plan);
  return operation;
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(RebaseEditorFiles, PlanMessagesQueuePointerAndScripts) {
  TempDir data;
  const std::string folder = data.path() + "/rebase-editors/rebase-1-2-3";
  auto env = prepare_rebase_editor(data.path(), interactive_record({{"h1", Pick, ""},
                                                                    {"h2", Reword, "new two\n\n"},
                                                                    {"h3", Squash, "ignored"},
                                                                    {"h4", Reword, "crlf\r\n"},
                                                                    {"h5", Drop, ""}}));
  ASSERT_TRUE(env) << env.error();
  EXPECT_EQ(read_file(folder + "/sequence.todo"), "pick h1\nreword h2\nsquash h3\nreword h4\ndrop h5\n");
  EXPECT_EQ(read_file(folder + "/message-1.txt"), "new two\n");
  EXPECT_EQ(read_file(folder + "/message-3.txt"), "crlf\r\n");
  EXPECT_FALSE(fs::exists(folder + "/message-2.txt"));
  EXPECT_EQ(read_file(folder + "/message-queue.tsv"),
            "1\t" + folder + "/message-1.txt\n2\n3\t" + folder + "/message-3.txt\n");
  EXPECT_EQ(read_file(folder + "/message-pointer"), "0\n");
  EXPECT_EQ(read_file(folder + "/sequence-editor.sh"), sequence_editor_script());
  EXPECT_EQ(read_file(folder + "/message-editor.sh"), message_editor_script());
  EXPECT_EQ(mode_of(folder + "/sequence-editor.sh"), 0700u);
  EXPECT_EQ(mode_of(folder + "/message-editor.sh"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);

  const EnvPairs expected = {{"GIT_SEQUENCE_EDITOR", "'" + folder + "/sequence-editor.sh'"},
                             {"GIT_EDITOR", "'" + folder + "/message-editor.sh'"},
                             {"MOSSLANTERN_SEQUENCE_TODO", folder + "/sequence.todo"},
                             {"MOSSLANTERN_EDITOR_QUEUE", folder + "/message-queue.tsv"},
                             {"MOSSLANTERN_EDITOR_POINTER", folder + "/message-pointer"},
                             {"GIT_CONFIG_COUNT", "3"},
                             {"GIT_CONFIG_KEY_0", "commit.cleanup"},
                             {"GIT_CONFIG_VALUE_0", "verbatim"},
                             {"GIT_CONFIG_KEY_1", "core.commentChar"},
                             {"GIT_CONFIG_VALUE_1", "\x01"},
                             {"GIT_CONFIG_KEY_2", "commit.verbose"},
                             {"GIT_CONFIG_VALUE_2", "false"}};
  EXPECT_EQ(env.value(), expected);

  // A second call keeps what is there: the counter, and the messages even when the record's
  // plan is gone.
  write_file(folder + "/message-pointer", "4\n");
  RebaseOperation without_plan = interactive_record({});
  without_plan.interactive_todo.reset();
  auto again = prepare_rebase_editor(data.path(), without_plan);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value(), expected);
  EXPECT_EQ(read_file(folder + "/message-pointer"), "4\n");

  // A script of an earlier build is replaced by today's; the counter stays.
  write_file(folder + "/message-editor.sh", "#!/bin/sh\nexit 0\n");
  ASSERT_TRUE(prepare_rebase_editor(data.path(), without_plan));
  EXPECT_EQ(read_file(folder + "/message-editor.sh"), message_editor_script());
  EXPECT_EQ(mode_of(folder + "/message-editor.sh"), 0700u);
  EXPECT_EQ(read_file(folder + "/message-pointer"), "4\n");

  // Plan files gone and no plan in the record.
  fs::remove(folder + "/message-queue.tsv");
  auto lost = prepare_rebase_editor(data.path(), without_plan);
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), "El rebase interactivo no conserva su plan original.");

  // The cleanup removes the folder and the emptied parent.
  ASSERT_TRUE(remove_rebase_editor(data.path(), without_plan));
  EXPECT_FALSE(fs::exists(data.path() + "/rebase-editors"));
}

TEST(RebaseEditorFiles, PathsAreOneWordForShWhateverTheyHold) {
  const struct {
    const char* path;
    const char* quoted;
  } cases[] = {
      {"/a/b", "'/a/b'"}, {"/a b/$HOME/`x`", "'/a b/$HOME/`x`'"}, {"/it's", "'/it'\\''s'"}, {"/\"q\"", "'/\"q\"'"}};
  for (const auto& c : cases) EXPECT_EQ(sh_quoted(c.path), c.quoted);
}

TEST(RebaseEditorFiles, AFileInTheWayIsReported) {
  TempDir data;
  write_file(data.path() + "/rebase-editors", "not a folder");
  auto env = prepare_rebase_editor(data.path(), interactive_record({{"h1", Pick, ""}}));
  ASSERT_FALSE(env);
  EXPECT_EQ(env.error().rfind("No se pudo preparar el editor temporal: ", 0), 0u) << env.error();
}

}  // namespace
}  // namespace tw::git::rebases
