// A tag or a commit that the repository does not hold answers kind NotFound through the
// dispatcher, so screens tell a stale selection from a Git failure: the sentence names what is
// missing, with Git's own message as the detail.
#include <gmock/gmock.h>

#include <functional>

#include "../working_tree/working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

class MissingLookups : public WorkingTreeTest {};

constexpr const char* kAbsent = "1234567890abcdef1234567890abcdef12345678";

TEST_F(MissingLookups, AMissingTagOrCommitIsNotFound) {
  const std::string absent_commit = std::string("El commit «") + kAbsent + "» no existe en este repositorio.";
  const std::string no_commit =
      "Git no encontró ese commit: la rama todavía no tiene commits, o la rama, etiqueta o commit ya no existe.";
  struct Row {
    const char* what;
    std::string sentence;
    std::string message;  // Git's message, unchanged, as the detail
    std::function<Result<Json>(const std::string&)> run;
  };
  const std::vector<Row> rows = {
      {"deleting a tag that is not there", "La etiqueta «nada» no existe.", "error: tag 'nada' not found.",
       [&](const std::string& at) {
         return app.call("delete_tag", {{"repoPath", at}, {"name", "nada"}});
       }},
      {"the detail of a commit that is not there", absent_commit, std::string("fatal: bad object ") + kAbsent,
       [&](const std::string& at) {
         return app.call("get_commit_detail", {{"repoPath", at}, {"commitHash", kAbsent}});
       }},
      {"a file of a commit that is not there", absent_commit, std::string("fatal: bad object ") + kAbsent,
       [&](const std::string& at) {
         return app.call("get_commit_file_diff", {{"repoPath", at}, {"commitHash", kAbsent}, {"filePath", "f.txt"}});
       }},
      {"tagging a commit that is not there", no_commit, "fatal: Needed a single revision",
       [&](const std::string& at) {
         return app.call("resolve_commit_tag_target", {{"repoPath", at}, {"commitHash", kAbsent}});
       }},
      {"creating a tag on a commit that is not there", no_commit, "fatal: Needed a single revision",
       [&](const std::string& at) {
         return app.call(
             "create_tag",
             {{"repoPath", at}, {"name", "v1"}, {"message", ""}, {"targetCommitHash", kAbsent}, {"annotated", false}});
       }},
      {"reverting a commit that is not there", absent_commit, std::string("fatal: bad object ") + kAbsent,
       [&](const std::string& at) {
         return app.call("revert_commit", {{"repoPath", at}, {"commitHash", kAbsent}, {"mainline", nullptr}});
       }},
      {"picking a commit that is not there", absent_commit, std::string("fatal: bad object ") + kAbsent,
       [&](const std::string& at) {
         return app.call("cherry_pick_commit", {{"repoPath", at}, {"commitHash", kAbsent}});
       }},
      {"resetting to a commit that is not there", absent_commit,
       std::string("fatal: Could not parse object '") + kAbsent + "'.",
       [&](const std::string& at) {
         return app.call("reset_to_commit", {{"repoPath", at}, {"commitHash", kAbsent}, {"mode", "mixed"}});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir place;
    const std::string repo = place / "repo";
    init_with_identity(repo);
    commit_files(repo, {{"f.txt", "f\n"}}, "first");
    auto answer = row.run(repo);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.err().kind, ErrKind::NotFound) << answer.error();
    EXPECT_EQ(answer.error(), row.sentence);
    EXPECT_EQ(answer.err().detail, row.message);
  }
}

}  // namespace
}  // namespace tw::git
