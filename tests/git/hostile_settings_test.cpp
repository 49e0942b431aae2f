// The readers and the patch round trip under the hostile user settings that the whole test
// binary runs with (hostile_git_config.h): what Git prints for the application stays what
// the readers parse and what `git apply` expects.
#include <gtest/gtest.h>

#include "git/commit_detail.h"
#include "git/commit_file_diff.h"
#include "git/comparison.h"
#include "git/file_diff.h"
#include "git/history.h"
#include "git/runner.h"
#include "git/status.h"
#include "git/working_tree/hunk_patch.h"
#include "git_test_support.h"
#include "hostile_git_config.h"

namespace tw::git {
namespace {

using namespace gittest;

const std::string kCommitted = "one\ntwo\nthree\n\nfive\nsix\nseven\neight\nnine\nten\n";
const std::string kEdited = "one\nTWO\nthree\n\nfive\nsix\nseven\neight\nnine\nten\n";
const std::string kRootEdited = "one\ntwo\nthree\n\nfive\nsix\nseven\neight\nnine\nTEN (mine)\n";

// The pointer is into status.files, so it is valid only while that status lives; null when no
// entry has the path.
const StatusEntry* find_entry(const RepositoryStatus& status, const std::string& path) {
  for (const auto& entry : status.files)
    if (entry.path == path) return &entry;
  return nullptr;
}

class HostileSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the hostile settings these tests would pass without proving anything, so their
    // absence is a failure.
    const char* global = ::getenv("GIT_CONFIG_GLOBAL");
    ASSERT_TRUE(global && std::string(global) == hostile_global_config_path()) << "hostile settings not in force";
    init_repo(repo);
  }
  // Without -w nothing is stored; Git only computes the blob's id, which the index line of a patch
  // shows shortened.
  std::string hash_of(const std::string& bytes) { return trimmed(git_out(repo, {"hash-object", "--stdin"}, bytes)); }
  // Must stay declared before repo, whose initialiser reads it: members are initialised in the
  // order of their declaration.
  TempDir dir;
  std::string repo = dir.path();
};

// src/main.c and a root main.c with the same text; the user edits both. The file diff of
// src/main.c keeps its "a/" and "b/" prefixes, its blank context line's space and its
// three lines of context, so its hunk applies to src/main.c and never to main.c.
TEST_F(HostileSettingsTest, AHunkOfSrcMainCStaysOnSrcMainC) {
  const std::string before_hash = hash_of(kCommitted).substr(0, 7);
  const std::string after_hash = hash_of(kEdited).substr(0, 7);
  const std::string expected =
      "diff --git a/src/main.c b/src/main.c\n"
      "index " +
      before_hash + ".." + after_hash +
      " 100644\n"
      "--- a/src/main.c\n"
      "+++ b/src/main.c\n"
      "@@ -1,5 +1,5 @@\n"
      " one\n"
      "-two\n"
      "+TWO\n"
      " three\n"
      " \n"
      " five\n";
  struct Case {
    const char* name;
    bool discard;
  };
  // Each case gets a repository of its own, because applying the hunk changes the index or the
  // working file that the other case starts from.
  for (const Case& c : {Case{"stage", false}, Case{"discard", true}}) {
    SCOPED_TRACE(c.name);
    TempDir case_dir;
    repo = case_dir.path();
    init_repo(repo);
    commit_files(repo, {{"src/main.c", kCommitted}, {"main.c", kCommitted}}, "first");
    write_file(repo + "/src/main.c", kEdited);
    write_file(repo + "/main.c", kRootEdited);

    auto diff = read_file_diff(repo, "src/main.c", std::nullopt, system_git());
    ASSERT_TRUE(diff) << diff.error();
    EXPECT_EQ(diff.value().unstaged, expected);
    EXPECT_EQ(diff.value().staged, "");

    FileTarget target{repo, "src/main.c", std::nullopt};
    // The hunk given back is the very text that was read, so this also checks that the reader's
    // output is a patch Git accepts.
    Status applied = c.discard ? discard_file_hunk(target.repo_path, target, diff.value().unstaged, system_git())
                               : apply_file_hunk(target.repo_path, target, diff.value().unstaged, false, system_git());
    ASSERT_TRUE(applied) << applied.error();
    EXPECT_EQ(git_out(repo, {"show", ":main.c"}), kCommitted);
    EXPECT_EQ(read_file(repo + "/main.c"), kRootEdited);
    // Discarding puts the working file back and leaves the index as committed. Staging brings the
    // index up to the working file, which keeps the edit. The root main.c is the same after both.
    EXPECT_EQ(git_out(repo, {"show", ":src/main.c"}), c.discard ? kCommitted : kEdited);
    EXPECT_EQ(read_file(repo + "/src/main.c"), c.discard ? kCommitted : kEdited);
  }
}

// A staged copy of a file whose own edit is staged too: Git's copy detection would call
// it a copy (status) or a rename-like pair (diff); the readers see an added file.
TEST_F(HostileSettingsTest, ACopiedFileIsAnAddedFileNotARename) {
  std::string text;
  // The lines are long and many so that the copy is clearly similar to its source; a tiny file
  // could escape copy detection and the test would prove nothing.
  for (int i = 1; i <= 12; ++i) text += "line " + std::to_string(i) + " of a file long enough to be compared\n";
  commit_files(repo, {{"orig.txt", text}}, "first");
  write_file(repo + "/copy.txt", text);
  // The source has to change as well: with renames set to copies, Git considers only files
  // modified in the same change as sources of a copy.
  write_file(repo + "/orig.txt", text + "one more\n");
  git_out(repo, {"add", "copy.txt", "orig.txt"});

  auto status = read_working_tree_status(repo, system_git());
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(status.value().files.size(), 2u);
  const StatusEntry* copy = find_entry(status.value(), "copy.txt");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->kind, "added");
  // "A" is the staged addition and the dot says that the working file does not differ from the
  // index.
  EXPECT_EQ(copy->status, "A.");
  EXPECT_FALSE(copy->old_path.has_value());
  const StatusEntry* orig = find_entry(status.value(), "orig.txt");
  ASSERT_NE(orig, nullptr);
  EXPECT_EQ(orig->kind, "modified");

  auto diff = read_file_diff(repo, "copy.txt", std::nullopt, system_git());
  ASSERT_TRUE(diff) << diff.error();
  // rfind with position 0 looks only at the start of the text, so this means "begins with". A copy
  // would show "copy from" lines here instead of "new file mode".
  EXPECT_EQ(diff.value().staged.rfind("diff --git a/copy.txt b/copy.txt\nnew file mode 100644\n", 0), 0u)
      << diff.value().staged;

  // Committed, the copy is an added file in the commit's detail, its diff and comparisons.
  git_out(repo, {"commit", "-q", "-m", "copy"});
  auto detail = read_commit_detail(repo, head(repo), system_git());
  ASSERT_TRUE(detail) << detail.error();
  std::vector<std::string> codes;
  for (const auto& file : detail.value().files) codes.push_back(file.status + " " + file.path);
  EXPECT_EQ(codes, (std::vector<std::string>{"A copy.txt", "M orig.txt"}));
  auto compared = compare_commits(repo, trimmed(git_out(repo, {"rev-parse", "HEAD~1"})), head(repo), system_git());
  ASSERT_TRUE(compared) << compared.error();
  codes.clear();
  for (const auto& file : compared.value().files) codes.push_back(file.status + " " + file.path);
  EXPECT_EQ(codes, (std::vector<std::string>{"A copy.txt", "M orig.txt"}));
}

// No reader's output and no message of Git carries a colour escape sequence.
TEST_F(HostileSettingsTest, ColourNeverReachesWhatIsRead) {
  std::string first = commit_files(repo, {{"a.txt", "a\n"}, {"b.txt", "b\n"}}, "first");
  git_out(repo, {"branch", "side"});
  std::string second = commit_files(repo, {{"a.txt", "a\nA\n"}}, "second");
  write_file(repo + "/a.txt", "a\nA\nmore\n");
  write_file(repo + "/new.txt", "n\n");
  // Leaves a stash, which status.showStash would mention. Naming the path keeps the edit of a.txt
  // in the working tree for the readers below.
  git_out(repo, {"stash", "push", "-q", "-u", "--", "new.txt"});

  std::vector<std::pair<std::string, std::string>> outputs;
  // A failed ASSERT leaves only the lambda, not the test, so the remaining commands still run.
  auto keep = [&](const std::string& what, const Result<std::string>& run) {
    ASSERT_TRUE(run) << what << ": " << run.error();
    outputs.emplace_back(what, run.value());
  };
  auto status = read_repository_status(repo, system_git());
  ASSERT_TRUE(status) << status.error();
  outputs.emplace_back("status", to_json(status.value()).dump());
  auto diff = read_file_diff(repo, "a.txt", std::nullopt, system_git());
  ASSERT_TRUE(diff) << diff.error();
  outputs.emplace_back("file diff", to_json(diff.value()).dump());
  auto history = read_history(repo, system_git());
  ASSERT_TRUE(history) << history.error();
  // Searched for rather than expected at a fixed place, because the stash has commits of its own
  // that the history may list too.
  bool second_listed = false;
  for (const auto& entry : history.value()) second_listed = second_listed || entry.hash == second;
  EXPECT_TRUE(second_listed);
  for (const auto& entry : history.value()) outputs.emplace_back("history", to_json(entry).dump());
  auto detail = read_commit_detail(repo, second, system_git());
  ASSERT_TRUE(detail) << detail.error();
  outputs.emplace_back("commit detail", to_json(detail.value()).dump());
  auto commit_diff = read_commit_file_diff(repo, {repo, second, "a.txt", first, std::nullopt}, system_git());
  ASSERT_TRUE(commit_diff) << commit_diff.error();
  outputs.emplace_back("commit file diff", to_json(commit_diff.value()).dump());
  auto compared = compare_branches(repo, "main", "side", system_git());
  ASSERT_TRUE(compared) << compared.error();
  outputs.emplace_back("comparison", to_json(compared.value()).dump());
  // Plain commands through run_git, with no reader to choose their options. color.ui is "always",
  // so Git left to its settings would colour them even though the output is not a terminal.
  for (const GitArgs& args : std::vector<GitArgs>{{"diff"},
                                                  {"log", "-1", "--stat", "--decorate=short"},
                                                  {"show", "--stat", "HEAD"},
                                                  {"status", "-sb"},
                                                  {"branch", "-vv"},
                                                  {"grep", "more"}})
    keep(args.front(), run_git(system_git(), repo, args));

  // Push messages: a rejecting hook's words, the rejection and the final error.
  TempDir remote;
  // A bare repository, so that the push to main is refused by the hook alone and not because main
  // is checked out there.
  git_out(remote.path(), {"init", "-q", "--bare"});
  write_file(remote / "hooks/pre-receive", "#!/bin/sh\necho 'error: hook says no' >&2\nexit 1\n");
  // Git passes over a hook that is not executable, and the push would then succeed.
  fs::permissions(remote / "hooks/pre-receive", fs::perms::owner_all);
  auto push = run_git(system_git(), repo, {"push", remote.path(), "main"});
  ASSERT_FALSE(push);
  // color.remote highlights the word "error" in what the remote says and color.push the rejection,
  // so an escape sequence in the middle would break these plain searches as well.
  EXPECT_NE(push.error().find("remote: error: hook says no"), std::string::npos) << push.error();
  EXPECT_NE(push.error().find("! [remote rejected]"), std::string::npos) << push.error();
  outputs.emplace_back("push", push.error());

  for (const auto& [what, text] : outputs) EXPECT_EQ(text.find('\x1b'), std::string::npos) << what << ": " << text;
}

// Names, messages and file names stay UTF-8, and a signed commit adds no verification text
// to what the history and commit readers parse.
TEST_F(HostileSettingsTest, HistoryAndPathsStayUtf8AndFreeOfSignatureText) {
  commit_files(repo, {{"a.txt", "a\n"}}, "first");
  write_file(repo + "/canción.txt", "c\n");
  git_out(repo, {"add", "canción.txt"});
  // The name, the message and the file name all hold letters that ISO-8859-1 encodes differently
  // from UTF-8, so output in the configured log encoding would not match.
  git_out(repo, {"commit", "-q", "--author=Ñoño Núñez <n@example.com>", "-m", "canción nueva"});
  std::string unsigned_head = head(repo);
  // The signed commit reuses this tree. It therefore changes no file, and the index and working
  // tree still match it once the branch moves.
  std::string tree = trimmed(git_out(repo, {"rev-parse", "HEAD^{tree}"}));
  // Written by hand as a commit object, so no signing key is needed. The lines of the gpgsig
  // header after the first begin with a space, and the empty line after them ends the headers.
  // With log.showSignature on, Git would try to verify it and print the outcome among the fields.
  std::string signed_commit = trimmed(git_out(
      repo, {"hash-object", "-t", "commit", "-w", "--stdin"},
      "tree " + tree + "\nparent " + unsigned_head +
          "\nauthor Ana Tester <ana@example.com> 1700000000 +0000\n"
          "committer Ana Tester <ana@example.com> 1700000000 +0000\n"
          "gpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAdFiEE\n -----END PGP SIGNATURE-----\n\nfirmado\n"));
  // Moves the branch without touching the index or the files, which is why ñ.txt is the only entry
  // the status has below.
  git_out(repo, {"update-ref", "refs/heads/main", signed_commit});
  write_file(repo + "/ñ.txt", "x\n");

  auto history = read_history(repo, system_git());
  ASSERT_TRUE(history) << history.error();
  ASSERT_EQ(history.value().size(), 3u);
  EXPECT_EQ(history.value()[0].hash, signed_commit);
  EXPECT_EQ(history.value()[0].subject, "firmado");
  EXPECT_EQ(history.value()[1].hash, unsigned_head);
  EXPECT_EQ(history.value()[1].subject, "canción nueva");
  EXPECT_EQ(history.value()[1].author_name, "Ñoño Núñez");
  // With core.quotePath the name would come as "canci\303\263n.txt" in quotes.
  EXPECT_EQ(history.value()[1].changed_files, (std::vector<std::string>{"canción.txt"}));

  auto detail = read_commit_detail(repo, unsigned_head, system_git());
  ASSERT_TRUE(detail) << detail.error();
  EXPECT_EQ(detail.value().subject, "canción nueva");
  EXPECT_EQ(detail.value().author_name, "Ñoño Núñez");
  // Reading a single commit is checked apart from the list, since signature text could enter there
  // as well.
  auto signed_detail = read_commit_detail(repo, signed_commit, system_git());
  ASSERT_TRUE(signed_detail) << signed_detail.error();
  EXPECT_EQ(signed_detail.value().hash, signed_commit);
  EXPECT_EQ(signed_detail.value().subject, "firmado");

  auto status = read_working_tree_status(repo, system_git());
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(status.value().files.size(), 1u);
  EXPECT_EQ(status.value().files[0].path, "ñ.txt");
}

// A changed submodule commit reads as the two "Subproject commit" lines of a patch.
TEST_F(HostileSettingsTest, ASubmoduleChangeIsAPatchNotASummary) {
  std::string first = commit_files(repo, {{"a.txt", "a\n"}}, "first");
  std::string second = commit_files(repo, {{"a.txt", "b\n"}}, "second");
  // Mode 160000 is a submodule entry. Writing it straight into the index needs no second
  // repository, and the test's own commits serve as the two ids.
  git_out(repo, {"update-index", "--add", "--cacheinfo", "160000," + first + ",sub"});
  git_out(repo, {"commit", "-q", "-m", "sub"});
  // Only the index moves to the second commit, so the change is looked for in the staged diff.
  git_out(repo, {"update-index", "--cacheinfo", "160000," + second + ",sub"});

  auto diff = read_file_diff(repo, "sub", std::nullopt, system_git());
  ASSERT_TRUE(diff) << diff.error();
  EXPECT_NE(diff.value().staged.find("\n-Subproject commit " + first + "\n+Subproject commit " + second + "\n"),
            std::string::npos)
      << diff.value().staged;
}

// Variables of the application's environment that would hand diffs to another program or
// shrink their context are not passed on to Git.
TEST_F(HostileSettingsTest, DiffVariablesOfTheEnvironmentDoNotReachGit) {
  commit_files(repo, {{"f.txt", kCommitted}}, "first");
  write_file(repo + "/f.txt", kEdited);
  ::setenv("GIT_DIFF_OPTS", "-u0", 1);
  ::setenv("GIT_EXTERNAL_DIFF", (hostile_git_settings_path() + "-missing-program").c_str(), 1);
  // Read while both variables are set. GIT_EXTERNAL_DIFF names a program that does not exist, so a
  // Git that received it could not produce this diff.
  auto diff = read_file_diff(repo, "f.txt", std::nullopt, system_git());
  // An alias that starts with "!" is run by the shell in Git's own environment, so env prints what
  // the application handed to Git.
  auto env = run_git(system_git(), repo, {"-c", "alias.showenv=!env", "showenv"});
  ::unsetenv("GIT_DIFF_OPTS");
  ::unsetenv("GIT_EXTERNAL_DIFF");
  // Checked only after the variables are unset: a failed ASSERT returns at once and would
  // otherwise leave them set for later tests.
  ASSERT_TRUE(diff) << diff.error();
  // With "-u0" the hunk would hold just the two changed lines; the full context shows that the
  // option did not arrive.
  EXPECT_NE(diff.value().unstaged.find("@@ -1,5 +1,5 @@\n one\n-two\n+TWO\n three\n \n five\n"), std::string::npos)
      << diff.value().unstaged;
  ASSERT_TRUE(env) << env.error();
  EXPECT_EQ(env.value().find("GIT_DIFF_OPTS="), std::string::npos);
  EXPECT_EQ(env.value().find("GIT_EXTERNAL_DIFF="), std::string::npos);
  // The runner sets this one itself, which stops commands such as git status from taking the index
  // lock for optional work. The newlines around it make sure that the whole variable is matched.
  EXPECT_NE(env.value().find("\nGIT_OPTIONAL_LOCKS=0\n"), std::string::npos);
}

}  // namespace
}  // namespace tw::git
