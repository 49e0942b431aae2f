// The repository argument is resolved once by the dispatcher, before the body runs. Every
// command answers each kind of folder exactly as it did when its body resolved the folder
// itself, and a remembered resolution is never answered once the folder stopped being
// that repository.
#include <gtest/gtest.h>

#include <filesystem>

#include "../workspace/workspace_test_support.h"
#include "app/headless_app.h"
#include "app/repository_roots.h"
#include "repository_layout.h"

namespace tw {
namespace {

using namespace tw::gittest;
namespace fs = std::filesystem;

constexpr const char* kGone = "El repositorio seleccionado ya no está disponible.";
constexpr const char* kNotRepository = "La carpeta seleccionada no es un repositorio Git.";
constexpr const char* kRelative = "La carpeta del repositorio debe indicarse con una ruta absoluta.";

using Layout = testing::RepositoryLayout;

struct CommandCase {
  const char* command;
  const char* key;
  Json extra;  // the command's other arguments
};

std::vector<CommandCase> command_cases() {
  return {
      {"list_remotes", "repoPath", Json::object()},
      {"list_history", "repoPath", Json::object()},
      {"list_stashes", "repoPath", Json::object()},
      {"inspect_repository", "path", Json::object()},
      {"commit_changes", "repoPath",
       Json{{"message", "m"}, {"identityName", "Ana"}, {"identityEmail", "ana@example.com"}}},
      {"get_commit_detail", "repoPath", Json{{"commitHash", "zz"}}},
      {"unstage_all_files", "repoPath", Json::object()},
      {"current_head", "repoPath", Json::object()},
      {"compare_commits", "repoPath", Json{{"leftCommit", "zz"}, {"rightCommit", "zz"}}},
      {"compare_branches", "repoPath", Json{{"leftBranch", "main"}, {"rightBranch", "main"}}},
      {"get_file_diff", "repoPath", Json{{"filePath", "inner/deeper/a.txt"}}},
      {"get_file_preview", "repoPath", Json{{"filePath", "inner/deeper/a.png"}, {"source", "worktree"}}},
      {"get_commit_file_diff", "repoPath", Json{{"commitHash", "zz"}, {"filePath", "inner/deeper/a.txt"}}},
      {"create_stash", "repoPath", Json{{"message", "guardado"}}},
      {"drop_stash", "repoPath", Json{{"reference", "stash@{0}"}}},
      {"pop_stash", "repoPath", Json{{"reference", "stash@{3}"}}},
      {"reset_to_commit", "repoPath", Json{{"commitHash", "zz"}, {"mode", "soft"}}},
      {"abort_cherry_pick", "repoPath", Json::object()},
      {"revert_commit", "repoPath", Json{{"commitHash", "zz"}}},
      {"edit_commit_message", "repoPath", Json{{"commitHash", "zz"}, {"message", "m"}}},
      {"change_repository_folder", "repoPath", Json{{"folderPath", "../fuera"}, {"action", "stage"}}},
      {"stage_file", "repoPath", Json{{"filePath", "../fuera.txt"}, {"markersConfirmed", false}}},
      {"unstage_file", "repoPath", Json{{"filePath", "nada.txt"}}},
      {"discard_file", "repoPath", Json{{"filePath", "nada.txt"}, {"kind", "raro"}}},
      {"apply_file_hunk", "repoPath", Json{{"filePath", "inner/deeper/a.txt"}, {"patch", ""}, {"reverse", false}}},
      {"discard_file_hunk", "repoPath", Json{{"filePath", "inner/deeper/a.txt"}, {"patch", ""}}},
      {"get_conflict_versions", "repoPath", Json{{"filePath", "inner/deeper/a.txt"}}},
      {"resolve_conflict", "repoPath", Json{{"filePath", "inner/deeper/a.txt"}, {"side", "ninguna"}}},
      {"write_conflict_result", "repoPath", Json{{"filePath", "../fuera.txt"}, {"content", "x"}}},
  };
}

Result<Json> call_with(HeadlessApp& app, const CommandCase& c, const std::string& folder) {
  Json args = c.extra;
  args[c.key] = folder;
  return app.call(c.command, args);
}

std::string describe(const Result<Json>& answer) {
  return answer.ok() ? "ok " + answer.value().dump() : "error " + answer.error();
}

TEST(RepositoryArgument, EveryKindOfFolderGetsTheSameAnswerAsBefore) {
  wstest::DataHome home;
  Layout layout;
  HeadlessApp app;
  for (const CommandCase& c : command_cases()) {
    SCOPED_TRACE(c.command);
    struct Row {
      std::string folder;
      const char* message;
    };
    const std::vector<Row> failures{
        {layout.plain, kNotRepository}, {layout.missing, kGone},          {layout.file, kGone},
        {"relative/repo", kRelative},   {std::string("repo"), kRelative}, {"", kRelative},
    };
    for (const Row& row : failures) {
      SCOPED_TRACE(row.folder);
      auto answer = call_with(app, c, row.folder);
      ASSERT_FALSE(answer.ok()) << describe(answer);
      EXPECT_EQ(answer.error(), row.message);
    }
    // The root and a folder inside it are the same repository, answered the same.
    const auto from_root = call_with(app, c, layout.repo);
    const auto from_sub = call_with(app, c, layout.sub);
    EXPECT_EQ(describe(from_root), describe(from_sub));
    EXPECT_EQ(describe(from_root), describe(call_with(app, c, layout.repo)));
  }
}

TEST(RepositoryArgument, TheCommitDetailRefusesABadHashInARepositoryAndTheFolderFirstOtherwise) {
  wstest::DataHome home;
  Layout layout;
  HeadlessApp app;
  auto bad_hash = app.call("get_commit_detail", Json{{"repoPath", layout.repo}, {"commitHash", "zz"}});
  ASSERT_FALSE(bad_hash.ok());
  EXPECT_EQ(bad_hash.error(), "La referencia del commit no es válida.");
  auto bad_both = app.call("get_commit_detail", Json{{"repoPath", layout.plain}, {"commitHash", "zz"}});
  ASSERT_FALSE(bad_both.ok());
  EXPECT_EQ(bad_both.error(), kNotRepository);
}

// What a remembered resolution must not outlive: each change leaves the argument's text
// naming no repository any more.
TEST(RepositoryArgument, ARememberedRootIsCheckedOnEveryUse) {
  wstest::DataHome home;
  struct Change {
    const char* name;
    void (*apply)(const Layout&);
    const char* folder_suffix;  // "" for the root, else a folder inside it
    const char* message;
  };
  const std::vector<Change> changes{
      {"git folder removed", [](const Layout& l) { fs::remove_all(l.repo + "/.git"); }, "", kNotRepository},
      {"git folder removed, asked from inside", [](const Layout& l) { fs::remove_all(l.repo + "/.git"); },
       "/inner/deeper", kNotRepository},
      {"repository deleted", [](const Layout& l) { fs::remove_all(l.repo); }, "", kGone},
      {"repository moved away", [](const Layout& l) { fs::rename(l.repo, l.dir / "elsewhere"); }, "", kGone},
      {"repository replaced by a plain folder",
       [](const Layout& l) {
         fs::rename(l.repo, l.dir / "elsewhere");
         fs::create_directories(l.repo);
       },
       "", kNotRepository},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    Layout layout;
    HeadlessApp app;
    const std::string folder = layout.repo + change.folder_suffix;
    for (const char* command : {"list_remotes", "list_history"}) {
      ASSERT_TRUE(app.call(command, Json{{"repoPath", folder}}).ok());
    }
    change.apply(layout);
    for (const char* command : {"list_remotes", "list_history"}) {
      auto answer = app.call(command, Json{{"repoPath", folder}});
      ASSERT_FALSE(answer.ok()) << command << " " << describe(answer);
      EXPECT_EQ(answer.error(), change.message) << command;
    }
  }
}

// A repository made inside a remembered one becomes the root of the folders in it.
TEST(RepositoryArgument, ARepositoryCreatedInsideARememberedOneTakesItsFolders) {
  wstest::DataHome home;
  Layout layout;
  HeadlessApp app;
  auto before = app.call("inspect_repository", Json{{"path", layout.sub}});
  ASSERT_TRUE(before.ok()) << describe(before);
  init_repo(layout.repo + "/inner");
  auto after = app.call("inspect_repository", Json{{"path", layout.sub}});
  ASSERT_TRUE(after.ok()) << describe(after);
  EXPECT_NE(before.value().dump(), after.value().dump());
  auto history = app.call("list_history", Json{{"repoPath", layout.sub}});
  ASSERT_TRUE(history.ok()) << describe(history);
  EXPECT_TRUE(history.value().empty());
}

// Runs the real Git and counts the runs.
class CountingGit final : public git::GitRunner {
 public:
  platform::ChildOutcome run(const git::GitCall& call) override {
    ++runs;
    return git::system_git().run(call);
  }
  int runs = 0;
};

// A remembered resolution that still holds answers without Git; one that no longer holds
// goes through Git again.
TEST(RepositoryArgument, ARootThatStillHoldsIsAnsweredWithoutGit) {
  Layout layout;
  CountingGit git;
  auto first = resolve_repository_argument(layout.sub, git);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(git.runs, 1);
  auto again = resolve_repository_argument(layout.sub, git);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), first.value());
  EXPECT_EQ(git.runs, 1);
  // The same folder under another spelling is another text, resolved on its own.
  auto spelled = resolve_repository_argument(layout.sub + "/", git);
  ASSERT_TRUE(spelled.ok());
  EXPECT_EQ(spelled.value(), first.value());
  EXPECT_EQ(git.runs, 2);

  // A repository made between the folder and the remembered root takes the folder over.
  init_repo(layout.repo + "/inner");
  auto renewed = resolve_repository_argument(layout.sub, git);
  ASSERT_TRUE(renewed.ok()) << renewed.error();
  EXPECT_EQ(renewed.value(), first.value() + "/inner");
  EXPECT_EQ(git.runs, 3);
}

// A linked work tree keeps its objects and references in the repository it shares: its
// root is remembered while that repository is there, and not once it is gone.
TEST(RepositoryArgument, ALinkedWorkTreeIsRememberedWhileItsRepositoryHolds) {
  Layout layout;
  const std::string tree = layout.dir / "tree";
  ASSERT_EQ(git_status(layout.repo, {"worktree", "add", "--detach", tree}), 0);
  CountingGit git;
  auto first = resolve_repository_argument(tree + "/inner", git);
  ASSERT_TRUE(first.ok()) << first.error();
  auto again = resolve_repository_argument(tree + "/inner", git);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), first.value());
  EXPECT_EQ(git.runs, 1);

  fs::rename(layout.repo + "/.git", layout.dir / "moved-git");
  auto gone = resolve_repository_argument(tree + "/inner", git);
  EXPECT_FALSE(gone.ok());
  EXPECT_EQ(git.runs, 2);
}

TEST(RepositoryArgument, TheMemoryOfRootsIsBounded) {
  Layout layout;
  for (std::size_t i = 0; i < kRememberedRepositoryRoots + 10; ++i) {
    const std::string folder = layout.repo + "/many/" + std::to_string(i);
    fs::create_directories(folder);
    ASSERT_TRUE(resolve_repository_argument(folder, git::system_git()).ok());
  }
  EXPECT_EQ(remembered_repository_roots(), kRememberedRepositoryRoots);
}

}  // namespace
}  // namespace tw
