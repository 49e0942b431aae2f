// Paths that would reach Git's own folder or stand for more than one file are refused with a
// sentence, through the real dispatcher, before anything changes; a hard reset names what
// blocks it.
#include <unistd.h>

#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Both constants carry the error: prefix and are compared in full, so a refusal given for a
// different reason fails the case.
const std::string kInGitFolder = "error:La ruta está dentro de la carpeta interna de Git (.git) y no se puede usar.";
const std::string kNotOneFile = "error:La ruta debe nombrar un solo archivo.";

class PathRefusals : public WorkingTreeTest {
 protected:
  // The two commits differ on purpose. The second changes a.txt and dir/b.txt and adds dir/c.txt,
  // so a diff of dir between them covers two files while a diff of dir/b.txt covers one.
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    first = commit_files(repo, {{"a.txt", "a\n"}, {"dir/b.txt", "b\n"}}, "first");
    second = commit_files(repo, {{"a.txt", "a2\n"}, {"dir/b.txt", "b2\n"}, {"dir/c.txt", "c\n"}}, "second");
  }
  std::string first, second;
};

TEST_F(PathRefusals, WorkTreeCommandsNeverReachTheGitFolder) {
  // A link in the work tree that leads into the Git folder, and a nested repository's own.
  ASSERT_EQ(::symlink(".git", (repo + "/gitlink").c_str()), 0);
  // Neither link has .git in its own name, so a check that only reads the text of a path would let
  // gitlink/config and hooklink/pre-commit through. The links have to be followed to see where
  // they lead.
  ASSERT_EQ(::symlink(".git/hooks", (repo + "/hooklink").c_str()), 0);
  // Gives the discard and write_conflict_result cases a real file to destroy; its content is read
  // back at the end.
  write_file(repo + "/.git/hooks/pre-commit", "#!/bin/sh\nexit 0\n");
  init_repo(repo + "/nested");
  struct Case {
    std::string command;
    Json args;
  };
  const Json file = {{"repoPath", repo}, {"oldPath", nullptr}, {"markersConfirmed", false}};
  // Takes args by value, so file stays unchanged between cases, and a key in more replaces the one
  // already there: the case with oldPath .git/index overwrites the null.
  auto with = [](Json args, const Json& more) {
    for (const auto& [key, value] : more.items()) args[key] = value;
    return args;
  };
  // The path must be judged before anything else in the arguments. The patch "x" is no patch, yet
  // the answer is still about the path. In the case with filePath a.txt only oldPath is bad, so
  // the old path needs the same check. The spelling .GIT is refused too, whatever the file system
  // makes of upper and lower case.
  const Case cases[] = {
      {"stage_file", with(file, {{"filePath", ".git/config"}})},
      {"stage_file", with(file, {{"filePath", ".GIT/config"}})},
      {"stage_file", with(file, {{"filePath", "nested/.git/HEAD"}})},
      {"stage_file", with(file, {{"filePath", "gitlink/config"}})},
      {"stage_file", with(file, {{"filePath", "hooklink/pre-commit"}})},
      {"stage_file", with(file, {{"filePath", "a.txt"}, {"oldPath", ".git/index"}})},
      {"unstage_file", with(file, {{"filePath", ".git/config"}})},
      {"discard_file", with(file, {{"filePath", ".git/config"}, {"kind", "untracked"}})},
      {"discard_file", with(file, {{"filePath", "hooklink/pre-commit"}, {"kind", "untracked"}})},
      {"apply_file_hunk", with(file, {{"filePath", ".git/config"}, {"patch", "x"}, {"reverse", false}})},
      {"change_repository_folder", {{"repoPath", repo}, {"folderPath", ".git"}, {"action", "stage"}}},
      {"change_repository_folder", {{"repoPath", repo}, {"folderPath", ".git/"}, {"action", "discard"}}},
      {"change_repository_folder", {{"repoPath", repo}, {"folderPath", "gitlink"}, {"action", "discard"}}},
      {"change_repository_folder", {{"repoPath", repo}, {"folderPath", "hooklink"}, {"action", "stash"}}},
      {"write_conflict_result", {{"repoPath", repo}, {"filePath", "hooklink/pre-commit"}, {"content", "x\n"}}},
      {"resolve_conflict", {{"repoPath", repo}, {"filePath", ".git/config"}, {"side", "ours"}}},
  };
  // Taken after the links, the hook and the nested repository exist, so these belong to the
  // expected state. The comparison comes once after the loop, so a difference there can stem from
  // any of the cases.
  const std::string before = whole_state(repo);
  const std::string config = read_file(repo + "/.git/config");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    EXPECT_EQ(call(c.command, c.args), kInGitFolder);
  }
  EXPECT_EQ(whole_state(repo), before);
  EXPECT_EQ(read_file(repo + "/.git/config"), config);
  EXPECT_EQ(read_file(repo + "/.git/hooks/pre-commit"), "#!/bin/sh\nexit 0\n");
}

TEST_F(PathRefusals, ACommitFileDiffNamesExactlyOneFile) {
  struct Case {
    std::string path;
    std::string answer;  // empty: the diff of that file
  };
  // Spelling counts as well as the target: ./a.txt and dir//b.txt would each lead to one file and
  // are still refused, and dir/../a.txt is refused although it ends inside the repository.
  const Case cases[] = {
      {".", kNotOneFile},
      {"", "error:El archivo seleccionado no tiene una ruta válida."},
      {"dir", kNotOneFile},
      {"dir/", kNotOneFile},
      {"./a.txt", kNotOneFile},
      {"dir//b.txt", kNotOneFile},
      {"dir/../a.txt", "error:La ruta del archivo debe ser relativa al repositorio."},
      {"..", "error:La ruta del archivo debe ser relativa al repositorio."},
      {".git/config", kInGitFolder},
      {"dir/b.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Every path is asked with an explicit parent and with none, since the refusal must not depend
    // on which side the commit is compared to.
    for (const Json& parent : {Json(first), Json(nullptr)}) {
      std::string answer = call("get_commit_file_diff", {{"repoPath", repo},
                                                         {"commitHash", second},
                                                         {"filePath", c.path},
                                                         {"parentHash", parent},
                                                         {"oldPath", nullptr}});
      if (!c.answer.empty()) {
        EXPECT_EQ(answer, c.answer);
        continue;
      }
      // The position 0 makes rfind a prefix test. The second commit also adds dir/c.txt, so that
      // name in the answer would mean the diff had spread to the whole folder.
      EXPECT_EQ(answer.rfind("ok:", 0), 0u) << answer;
      EXPECT_NE(answer.find("+++ b/dir/b.txt"), std::string::npos) << answer;
      EXPECT_EQ(answer.find("c.txt"), std::string::npos) << answer;
    }
  }
  // A folder only on the parent's side (the commit replaced it with a file) is refused too.
  git_out(repo, {"rm", "-rq", "dir"});
  // A file can take the name dir only once the folder is gone, which is why git rm runs first.
  write_file(repo + "/dir", "now a file\n");
  std::string third = commit_files(repo, {}, "dir becomes a file");
  // In third, dir is a single file, so looking at that commit alone would accept it. Against
  // second, the diff would also list dir/b.txt and dir/c.txt as removed.
  EXPECT_EQ(call("get_commit_file_diff", {{"repoPath", repo},
                                          {"commitHash", third},
                                          {"filePath", "dir"},
                                          {"parentHash", second},
                                          {"oldPath", nullptr}}),
            kNotOneFile);
}

TEST_F(PathRefusals, AHardResetNamesWhatBlocksIt) {
  write_file(repo + "/.gitignore", "*.log\n");
  git_out(repo, {"add", ".gitignore"});
  std::string ignore = commit_files(repo, {}, "ignore logs");
  write_file(repo + "/run.log", "from the commit\n");
  // The *.log rule makes a plain git add refuse run.log, hence -f.
  git_out(repo, {"add", "-f", "run.log"});
  std::string tracked_log = commit_files(repo, {}, "a tracked log");
  std::string tracked_new = commit_files(repo, {{"new.txt", "from the commit\n"}}, "a new file");
  // Going back to ignore takes run.log and new.txt out of the work tree, while both later commits
  // stay usable as targets through their hashes. The cases can then create the same names as
  // ignored or untracked files.
  git_out(repo, {"reset", "-q", "--hard", ignore});
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> local;
    std::string target;
    std::string answer;
  };
  // A file the target would overwrite gets its own sentence, ahead of the general one about
  // untracked files. At most three names are written out: with u1 to u4, three are named and the
  // fourth becomes "y 1 más". A changed tracked file is reported without its name.
  const Case cases[] = {
      {"an ignored file the target tracks",
       {{"run.log", "mine\n"}},
       tracked_log,
       "error:No se puede hacer reset hard: sobrescribiría archivos sin seguimiento o ignorados: «run.log»."},
      {"an untracked file the target tracks",
       {{"new.txt", "mine\n"}},
       tracked_new,
       "error:No se puede hacer reset hard: sobrescribiría archivos sin seguimiento o ignorados: «new.txt»."},
      {"untracked files out of the way",
       {{"u1.txt", "u\n"}, {"u2.txt", "u\n"}, {"u3.txt", "u\n"}, {"u4.txt", "u\n"}},
       first,
       "error:No se puede hacer reset hard mientras haya archivos sin seguimiento: «u1.txt», «u2.txt», «u3.txt» y 1 "
       "más."},
      {"a change to a tracked file",
       {{"a.txt", "edited\n"}},
       first,
       "error:No se puede hacer reset hard mientras haya cambios locales sin commit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [path, content] : c.local) write_file(repo + "/" + path, content);
    EXPECT_EQ(call("reset_to_commit", {{"repoPath", repo}, {"commitHash", c.target}, {"mode", "hard"}}), c.answer);
    // A refusal must leave both HEAD and the local files as they were.
    EXPECT_EQ(head(repo), ignore);
    for (const auto& [path, content] : c.local) EXPECT_EQ(read_file(repo + "/" + path), content);
    git_out(repo, {"reset", "-q", "--hard"});
    // The x also removes ignored files. Without it run.log would survive its case and still be
    // there for the next ones.
    git_out(repo, {"clean", "-fdqx"});
  }
}

}  // namespace
}  // namespace tw::git
