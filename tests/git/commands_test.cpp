// The repository-reading commands as the interface receives them, through the test
// command runner: every byte of the answer, keys in order.
#include <gtest/gtest.h>

#include "core/json.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
    init_repo(repo);
    first = commit_files(repo, {{"canción.txt", "uno\n"}, {"canción.png", "PNG1"}}, "primero");
    second = commit_files(repo, {{"canción.txt", "dos\n"}, {"canción.png", "PNG2"}}, "segundo");
  }
  std::string call(const std::string& name, const Json& args) { return invoke(name, args.dump()); }
  static std::string head_of(const std::string& answer, const std::string& expected) {
    return answer.substr(0, expected.size());
  }
  TempDir dir;
  std::string repo = dir / "repo";
  std::string first, second;
};

TEST_F(Commands, InspectRepositoryGivesNonAsciiPathsThatTheDiffAndPreviewAccept) {
  write_file(repo + "/canción.txt", "tres\n");
  write_file(repo + "/canción.png", "PNG3");
  EXPECT_EQ(
      call("inspect_repository", {{"path", repo + "/"}}),
      R"({"ok":{"name":"repo","root":")" + repo +
          R"(","branch":"main","ahead":0,"behind":0,"clean":false,"mergeInProgress":false,)"
          R"("rebaseInProgress":false,"cherryPickInProgress":false,"revertInProgress":false,"pickInterrupted":false,"pickAbortInterrupted":false,"upstream":null,"upstreamGone":false,"files":[)"
          R"({"path":"canción.png","oldPath":null,"status":".M","indexStatus":".","worktreeStatus":"M","kind":"modified"},)"
          R"({"path":"canción.txt","oldPath":null,"status":".M","indexStatus":".","worktreeStatus":"M","kind":"modified"}]}})");
  EXPECT_EQ(
      call("get_file_diff", {{"repoPath", repo}, {"filePath", "canción.txt"}}),
      R"({"ok":{"path":"canción.txt","oldPath":null,"staged":"","unstaged":"diff --git a/canción.txt b/canción.txt\n)"
      R"(index )" +
          trimmed(git_out(repo, {"rev-parse", "--short", "HEAD:canción.txt"})) + ".." +
          trimmed(git_out(repo, {"hash-object", "canción.txt"})).substr(0, 7) +
          R"( 100644\n--- a/canción.txt\n+++ b/canción.txt\n@@ -1 +1 @@\n-dos\n+tres\n",)"
          R"("stagedContents":{"before":"dos\n","after":"dos\n"},"unstagedContents":{"before":"dos\n","after":"tres\n"}}})");
  EXPECT_EQ(call("get_file_preview", {{"repoPath", repo},
                                      {"filePath", "canción.png"},
                                      {"oldPath", nullptr},
                                      {"source", "unstaged"},
                                      {"commitHash", nullptr},
                                      {"parentHash", nullptr}}),
            R"({"ok":{"mimeType":"image/png","kind":"image","before":{"status":"ready","size":4,"base64":"UE5HMg=="},)"
            R"("after":{"status":"ready","size":4,"base64":"UE5HMw=="}}})");
}

TEST_F(Commands, HistoryHeadAndDetail) {
  std::string history = call("list_history", {{"repoPath", repo}});
  EXPECT_EQ(history.substr(0, 79), R"({"ok":[{"hash":")" + second + R"(","shortHash":")" + second.substr(0, 7) + "\"");
  EXPECT_NE(history.find(R"("changedFiles":["canción.png","canción.txt"]}]})"), std::string::npos) << history;
  EXPECT_EQ(call("current_head", {{"repoPath", repo}}), R"({"ok":")" + second + "\"}");
  EXPECT_EQ(
      call("get_commit_detail", {{"repoPath", repo}, {"commitHash", first}}),
      R"({"ok":{"hash":")" + first + R"(","shortHash":")" + first.substr(0, 7) +
          R"(","parents":[],"subject":"primero","body":"","authorName":"Ana Tester",)"
          R"("authorEmail":"ana@example.com","authoredAt":"2024-05-06T07:08:09+02:00","files":[)"
          R"({"path":"canción.png","oldPath":null,"status":"A"},{"path":"canción.txt","oldPath":null,"status":"A"}]}})");

  TempDir empty;
  init_repo(empty.path());
  EXPECT_EQ(call("list_history", {{"repoPath", empty.path()}}), R"({"ok":[]})");
  EXPECT_EQ(call("current_head", {{"repoPath", empty.path()}}), R"({"ok":null})");
}

TEST_F(Commands, CommitFileDiffAndComparisons) {
  std::string diff =
      call("get_commit_file_diff",
           {{"repoPath", repo}, {"commitHash", second}, {"filePath", "canción.txt"}, {"parentHash", first}});
  std::string diff_start = R"({"ok":{"path":"canción.txt","commitHash":")" + second + R"(","parentHash":")" + first +
                           R"(","diff":"diff --git a/canción.txt b/canción.txt\n)";
  EXPECT_EQ(head_of(diff, diff_start), diff_start);
  EXPECT_NE(diff.find(R"(,"contents":{"before":"uno\n","after":"dos\n"}}})"), std::string::npos) << diff;

  git_out(repo, {"branch", "otra", first});
  std::string branches =
      call("compare_branches", {{"repoPath", repo}, {"leftBranch", "otra"}, {"rightBranch", "main"}});
  std::string branches_start = R"({"ok":{"leftBranch":"otra","rightBranch":"main","leftOnlyCommits":0,)"
                               R"("rightOnlyCommits":1,"files":[{"path":"canción.png","oldPath":null,"status":"M"},)";
  EXPECT_EQ(head_of(branches, branches_start), branches_start);
  std::string commits =
      call("compare_commits", {{"repoPath", repo}, {"leftCommit", second.substr(0, 7)}, {"rightCommit", first}});
  std::string commits_start = R"({"ok":{"leftBranch":")" + second + R"(","rightBranch":")" + first +
                              R"(","leftOnlyCommits":1,"rightOnlyCommits":0,"files":[)";
  EXPECT_EQ(head_of(commits, commits_start), commits_start);
  EXPECT_EQ(call("compare_branches", {{"repoPath", repo}, {"leftBranch", "main"}, {"rightBranch", "main"}}),
            R"({"error":"Selecciona dos ramas distintas para compararlas.","kind":"validation"})");
  EXPECT_EQ(call("compare_commits", {{"repoPath", repo}, {"leftCommit", first}, {"rightCommit", first}}),
            R"({"error":"Selecciona dos commits distintos para compararlos.","kind":"validation"})");
  EXPECT_EQ(call("compare_branches", {{"repoPath", repo}, {"leftBranch", "nada"}, {"rightBranch", "main"}}),
            R"({"error":"La rama local «nada» no existe.","kind":"not-found"})");
}

TEST_F(Commands, RemotesWithSpacesAndMaskedCredentials) {
  git_out(dir.path(), {"init", "-q", "--bare", "Mi Remoto.git"});
  git_out(repo, {"remote", "add", "local", dir / "Mi Remoto.git"});
  git_out(repo, {"remote", "add", "nube", "https://ana:token@example.com/o/r.git?x=1"});
  EXPECT_EQ(
      call("list_remotes", {{"repoPath", repo}}),
      R"({"ok":[{"name":"local","fetchUrl":")" + (dir / "Mi Remoto.git") + R"(","pushUrl":")" +
          (dir / "Mi Remoto.git") +
          R"("},{"name":"nube","fetchUrl":"https://***@example.com/o/r.git","pushUrl":"https://***@example.com/o/r.git"}]})");
}

TEST_F(Commands, BadInputIsAnsweredBeforeAnyGitRun) {
  struct Case {
    std::string name;
    Json args;
    std::string answer;
  };
  const Case cases[] = {
      {"inspect_repository", Json::object(),
       R"({"error":"invalid args `path` for command `inspect_repository`: command inspect_repository missing required key path","kind":"validation"})"},
      {"inspect_repository",
       {{"path", dir / "nothing"}},
       R"({"error":"El repositorio seleccionado ya no está disponible.","kind":"repository-unavailable"})"},
      {"list_remotes",
       {{"repoPath", dir.path()}},
       // Git's words stay beside the sentence, as its detail.
       R"({"error":"La carpeta seleccionada no es un repositorio Git.","kind":"repository-unavailable","detail":"fatal: not a git repository (or any of the parent directories): .git"})"},
      {"get_commit_detail",
       {{"repoPath", repo}, {"commitHash", "--all"}},
       R"({"error":"La referencia del commit no es válida.","kind":"validation"})"},
      {"get_file_diff",
       {{"repoPath", repo}, {"filePath", "/etc/passwd"}},
       R"({"error":"La ruta del archivo debe ser relativa al repositorio.","kind":"validation"})"},
      {"get_file_preview",
       {{"repoPath", repo}, {"filePath", "a.png"}, {"source", "commit"}},
       R"({"error":"Selecciona un commit para visualizar el archivo.","kind":"validation"})"},
      {"get_commit_file_diff",
       {{"repoPath", repo}, {"commitHash", first}, {"filePath", "C:x"}},
       R"({"error":"La ruta del archivo debe ser relativa al repositorio.","kind":"validation"})"},
      {"compare_branches",
       {{"repoPath", repo}, {"leftBranch", "--output=x"}, {"rightBranch", "main"}},
       R"({"error":"El nombre de la rama no puede comenzar con un guion.","kind":"validation"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args), c.answer) << c.name;
}

TEST_F(Commands, DamagedRepositoryAnswersGitsMessage) {
  write_file(repo + "/.git/index", "garbage");
  EXPECT_EQ(call("inspect_repository", {{"path", repo}}),
            R"({"error":"fatal: .git/index: index file smaller than expected","kind":"git"})");
}

}  // namespace
}  // namespace tw::git
