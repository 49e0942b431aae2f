// The kind each Git-area refusal answers with through the dispatcher: screens act on it, so a
// refusal of ours names what happened, and a Git failure carried through an undo keeps the
// kind the runner recognised.
#include <gmock/gmock.h>

#include <functional>

#include "git/rebase_operations/rebase_records.h"
#include "working_tree/working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Puts a "git" first on PATH that answers `rev-parse --show-toplevel` with nothing, as Git
// did in a bare repository before it refused there, and otherwise runs the real Git.
void answer_no_top_level(ScopedEnv& env, const std::string& folder) {
  // The blanks around $* let the pattern match whole arguments, also at either end of the command
  // line. The path of the real Git is looked up while PATH is still unchanged; afterwards the
  // lookup could find this script, which would then run itself.
  write_file(folder + "/git", "#!/bin/sh\ncase \" $* \" in *\" rev-parse --show-toplevel \"*) exit 0;; esac\nexec '" +
                                  platform::find_git_executable() + "' \"$@\"\n");
  ::chmod((folder + "/git").c_str(), 0755);
  // getenv gives null when PATH is unset, and a null pointer must not be appended to a string.
  const char* path = ::getenv("PATH");
  env.set("PATH", folder + ":" + (path ? path : "/usr/bin:/bin"));
}

class ErrorKinds : public WorkingTreeTest {};

// Each row runs in a fresh repository, so the files, stashes and ignore rules one row makes cannot
// change the answer of another.
TEST_F(ErrorKinds, EachRefusalAnswersItsKind) {
  struct Row {
    const char* what;
    ErrKind kind;
    std::string message;                                  // a part of the answer's message
    std::function<Result<Json>(const std::string&)> run;  // given a repository with one commit of f.txt
  };
  const std::vector<Row> rows = {
      {"a commit message over its limit", ErrKind::Validation, "El mensaje del commit no puede superar 500 caracteres.",
       [&](const std::string& at) {
         // 501 characters, one more than the limit of 500 named in the message.
         return app.call("commit_changes", {{"repoPath", at},
                                            {"message", std::string(501, 'a')},
                                            {"identityName", "Ana"},
                                            {"identityEmail", "ana@example.com"}});
       }},
      {"continuing a cherry-pick that is not there", ErrKind::Validation,
       "No hay un cherry-pick pendiente para continuar.",
       [&](const std::string& at) {
         return app.call("continue_cherry_pick", {{"repoPath", at}});
       }},
      {"a stash past the end of the list", ErrKind::NotFound, "El stash stash@{3} ya no existe.",
       [&](const std::string& at) {
         // The repository has no stash at all, so index 3 is past the end of an empty list.
         return app.call("drop_stash", {{"repoPath", at}, {"reference", "stash@{3}"}});
       }},
      {"a file that is nowhere", ErrKind::NotFound, "La ruta no corresponde a un archivo: «nada.txt».",
       [&](const std::string& at) {
         return app.call("stage_file", {{"repoPath", at}, {"filePath", "nada.txt"}, {"markersConfirmed", false}});
       }},
      {"an ignored file Git does not clean", ErrKind::Git,
       "No se eliminó «x.log»: Git no lo considera un archivo no rastreado.",
       [&](const std::string& at) {
         // The ignore rule is committed before x.log is written, so Git counts the file as ignored
         // although the request calls it untracked.
         commit_files(at, {{".gitignore", "*.log\n"}}, "ignore");
         write_file(at + "/x.log", "log\n");
         return app.call("discard_file", {{"repoPath", at}, {"filePath", "x.log"}, {"kind", "untracked"}});
       }},
      {"a stash applied over a local change, the index put back", ErrKind::WouldOverwrite, "f.txt",
       [&](const std::string& at) {
         write_file(at + "/f.txt", "stashed\n");
         // Stashing puts f.txt back to "one"; the "local" text written next is the uncommitted
         // change that applying the stash would overwrite.
         git_out(at, {"stash", "-q"});
         write_file(at + "/f.txt", "local\n");
         return app.call("apply_stash", {{"repoPath", at}, {"reference", "stash@{0}"}});
       }},
      {"an identity write whose undo failed too", ErrKind::Git, "No se pudo restaurar la identidad global anterior",
       [&](const std::string& at) {
         // Gives the global identity an earlier name, so the save has something to put back when
         // it fails.
         git_out(at, {"config", "--file", home + "/hostile.gitconfig", "user.name", "Previa"});
         ScopedEnv fake;
         // Both patterns are needed: the first makes the write of the new email fail, the second
         // makes the undo that writes "Previa" back fail. With the first alone the undo could
         // succeed and the message about it would not appear.
         FailingGit failing(fake, at + "-bin", {"--replace-all user.email", "--replace-all user.name Previa"});
         return app.call("save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}});
       }},
      {"Git naming no top level", ErrKind::RepositoryUnavailable, "Git no devolvió la raíz del repositorio.",
       [&](const std::string& at) {
         ScopedEnv fake;
         answer_no_top_level(fake, at + "-bin");
         return app.call("continue_cherry_pick", {{"repoPath", at}});
       }},
      {"a damaged element of our own operation record", ErrKind::Io, "el elemento no es un objeto",
       [](const std::string&) -> Result<Json> {
         // An array is enough to be refused where an object is expected; no repository is used, so
         // the argument is ignored.
         auto read = rebases::rebase_operation_from_json(Json::array());
         if (!read) return read.err();
         // Reached only if the array was accepted, and then the check in the loop that the answer
         // is an error fails.
         return Json();
       }},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Names the folders row1, row2 and so on; a row that needs a fake Git puts it beside its own,
    // as in row8-bin.
    const std::string at = dir / ("row" + std::to_string(++number));
    init_with_identity(at);
    commit_files(at, {{"f.txt", "one\n"}}, "base");
    auto answer = row.run(at);
    ASSERT_FALSE(answer);
    EXPECT_EQ(kind_name(answer.error_kind()), kind_name(row.kind));
    // Compared as a part, because some rows give only the fragment that matters, such as the file
    // name "f.txt".
    EXPECT_THAT(answer.error(), ::testing::HasSubstr(row.message));
  }
}

}  // namespace
}  // namespace tw::git
