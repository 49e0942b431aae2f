// Adding, editing and removing remotes on real repositories, through the dispatcher and
// directly with a runner that fails chosen steps.
#include "git/remotes/remote_config.h"

#include "git/remotes.h"
#include "remote_test_support.h"

namespace tw::git {
namespace {

using namespace remotestest;

class RemoteConfig : public RemoteRepo {
 protected:
  std::string remote_list() { return git_out(repo, {"remote", "-v"}); }
};

TEST_F(RemoteConfig, BadNamesAndUrlsAreRefusedBeforeGitChangesAnything) {
  struct Case {
    std::string name, url;
    Json push_url;
    std::string error;
  };
  const Case cases[] = {
      {"  ", "/x", nullptr, "Escribe un nombre para el remoto."},
      {"mi remoto", "/x", nullptr, "El nombre del remoto no es válido."},
      {"-x", "/x", nullptr, "El nombre del remoto no es válido."},
      {"--upload-pack=touch pwned", "/x", nullptr, "El nombre del remoto no es válido."},
      {"nuevo ", "/x", nullptr, "El nombre del remoto no es válido."},
      {"a..b", "/x", nullptr, "«a..b» no es un nombre de remoto válido."},
      {"nuevo", "  ", nullptr, "Escribe una URL válida para el remoto."},
      {"nuevo", " --upload-pack=touch pwned", nullptr, "Escribe una URL válida para el remoto."},
      {"nuevo", "-c", nullptr, "Escribe una URL válida para el remoto."},
      {"nuevo", "/x", " -c core.sshCommand=x", "Escribe una URL de publicación válida para el remoto."},
  };
  const std::string before = remote_list();
  for (const auto& c : cases) {
    auto answer = call("add_remote", {{"repoPath", repo}, {"name", c.name}, {"url", c.url}, {"pushUrl", c.push_url}});
    EXPECT_EQ(answer_text(answer), "error:" + c.error) << c.name << " " << c.url;
  }
  EXPECT_EQ(remote_list(), before);
  EXPECT_FALSE(fs::exists(repo + "/pwned"));
  EXPECT_EQ(answer_text(call("delete_remote", {{"repoPath", repo}, {"name", "-x"}})),
            "error:El nombre del remoto no es válido.");
  EXPECT_EQ(answer_text(call("update_remote", {{"repoPath", repo}, {"oldName", "origin"}, {"newName", "-c"}})),
            "error:El nombre del remoto no es válido.");
  EXPECT_EQ(remote_list(), before);
}

TEST_F(RemoteConfig, AddWritesAPushUrlOnlyWhenItDiffers) {
  struct Case {
    std::string name;
    Json push_url;
    std::string expected_push;
  };
  const Case cases[] = {
      {"sin", nullptr, ""},
      {"blanco", "   ", ""},
      {"igual", " /srv/a.git ", ""},
      {"otro", " /srv/b.git ", "/srv/b.git"},
  };
  for (const auto& c : cases) {
    auto answer =
        call("add_remote", {{"repoPath", repo}, {"name", c.name}, {"url", "  /srv/a.git\t"}, {"pushUrl", c.push_url}});
    EXPECT_EQ(answer_text(answer), "ok:\"\"") << c.name;
    EXPECT_EQ(config("remote." + c.name + ".url"), "/srv/a.git") << c.name;
    auto push =
        run_program(repo, platform::find_git_executable(), {"config", "--get-all", "remote." + c.name + ".pushurl"});
    EXPECT_EQ(trimmed(push.out), c.expected_push) << c.name;
  }
}

TEST_F(RemoteConfig, AddUndoesTheRemoteWhenThePushUrlCannotBeSet) {
  TappedGit git;
  git.fails = [](const GitArgs& args) { return has_args(args, {"set-url", "--push"}); };
  auto added = add_git_remote(repo, "nuevo", "/srv/a.git", "/srv/b.git", git);
  EXPECT_EQ(added.error(),
            "No se pudo configurar la URL de publicación; se deshizo el alta del remoto. error: injected failure");
  EXPECT_EQ(remote_list().find("nuevo"), std::string::npos);

  git.fails = [](const GitArgs& args) { return has_args(args, {"set-url", "--push"}) || has_args(args, {"remove"}); };
  added = add_git_remote(repo, "otro", "/srv/a.git", "/srv/b.git", git);
  EXPECT_EQ(added.error(),
            "No se pudo configurar la URL de publicación (error: injected failure) ni deshacer el alta del remoto "
            "(error: injected failure).");
}

TEST_F(RemoteConfig, UpdateRenamesAndRepointsAndThePushSideFollowsOnlyWhenItDid) {
  git_out(repo, {"remote", "add", "aparte", "/srv/f.git"});
  git_out(repo, {"remote", "set-url", "--push", "aparte", "/srv/p.git"});
  EXPECT_EQ(answer_text(call("update_remote", {{"repoPath", repo},
                                               {"oldName", "origin"},
                                               {"newName", "principal"},
                                               {"fetchUrl", " /srv/nuevo.git "},
                                               {"pushUrl", nullptr}})),
            "ok:\"Remoto «origin» renombrado a «principal» y actualizado.\"");
  EXPECT_EQ(config("remote.principal.url"), "/srv/nuevo.git");
  EXPECT_EQ(trimmed(git_out(repo, {"remote", "get-url", "--push", "principal"})), "/srv/nuevo.git");

  EXPECT_EQ(
      answer_text(call("update_remote",
                       {{"repoPath", repo}, {"oldName", "aparte"}, {"newName", "aparte"}, {"fetchUrl", "/srv/g.git"}})),
      "ok:\"Remoto «aparte» actualizado.\"");
  EXPECT_EQ(config("remote.aparte.pushurl"), "/srv/p.git");

  EXPECT_EQ(answer_text(call("update_remote",
                             {{"repoPath", repo}, {"oldName", "aparte"}, {"newName", "aparte"}, {"pushUrl", "  "}})),
            "ok:\"Remoto «aparte» actualizado.\"");
  EXPECT_EQ(config("remote.aparte.pushurl"), "/srv/g.git");
}

TEST_F(RemoteConfig, UpdateRefusesDuplicatesAndAmbiguousUrlsButNotACaseChange) {
  git_out(repo, {"remote", "add", "upstream", "/srv/u.git"});
  struct Case {
    Json args;
    std::string answer;
  };
  const Case cases[] = {
      {{{"oldName", "upstream"}, {"newName", "Origin"}}, "error:Ya existe un remoto llamado «Origin»."},
      {{{"oldName", "nada"}, {"newName", "nada"}}, "error:El remoto «nada» ya no existe."},
      {{{"oldName", "upstream"}, {"newName", "upstream"}, {"fetchUrl", "--upload-pack=x"}},
       "error:Escribe una URL válida para Fetch / Pull."},
      {{{"oldName", "upstream"}, {"newName", "upstream"}, {"pushUrl", " -x"}},
       "error:Escribe una URL válida para Push."},
      {{{"oldName", "upstream"}, {"newName", "UpStream"}},
       "ok:\"Remoto «upstream» renombrado a «UpStream» y actualizado.\""},
  };
  for (const auto& c : cases) {
    Json args = c.args;
    args["repoPath"] = repo;
    EXPECT_EQ(answer_text(call("update_remote", args)), c.answer) << c.args.dump();
  }
  git_out(repo, {"remote", "set-url", "--add", "origin", "/srv/second.git"});
  EXPECT_EQ(
      answer_text(call("update_remote",
                       {{"repoPath", repo}, {"oldName", "origin"}, {"newName", "origin"}, {"pushUrl", "/srv/p.git"}})),
      "error:El remoto «origin» tiene varias URL de Fetch / Pull; edítalas desde Git para evitar perder destinos.");
  EXPECT_EQ(answer_text(call("update_remote", {{"repoPath", repo}, {"oldName", "origin"}, {"newName", "dos"}})),
            "ok:\"Remoto «origin» renombrado a «dos» y actualizado.\"");
  EXPECT_EQ(config("remote.dos.url"), origin_url() + "\n/srv/second.git");
}

TEST_F(RemoteConfig, AFailedStepPutsBackNameAndUrlsAndAFailedRestoreIsInTheSameMessage) {
  const std::string url = origin_url();
  RemoteEdit edit{"origin", "nuevo", "/srv/f.git", "/srv/p.git"};
  TappedGit git;
  git.fails = [](const GitArgs& args) { return has_args(args, {"set-url", "--push", "nuevo", "/srv/p.git"}); };
  auto updated = update_remote(repo, edit, git);
  EXPECT_EQ(updated.error(), "error: injected failure");
  EXPECT_EQ(config("remote.origin.url"), url);
  EXPECT_EQ(trimmed(git_out(repo, {"remote", "get-url", "--push", "origin"})), url);
  EXPECT_EQ(git_status(repo, {"config", "--get", "remote.origin.pushurl"}), 1) << "no push URL pinned by the restore";
  EXPECT_EQ(remote_list().find("nuevo"), std::string::npos);
  EXPECT_EQ(config("branch.main.remote"), "origin");

  git.fails = [](const GitArgs& args) {
    return has_args(args, {"set-url", "--push", "nuevo", "/srv/p.git"}) ||
           ends_with_args(args, {"rename", "--end-of-options", "nuevo", "origin"});
  };
  updated = update_remote(repo, edit, git);
  EXPECT_EQ(
      updated.error(),
      "error: injected failure No se pudo restaurar por completo la configuración previa: no se pudo restaurar el "
      "nombre «origin»: error: injected failure.");
  EXPECT_EQ(config("remote.nuevo.url"), url);
}

TEST_F(RemoteConfig, AFailedFetchUrlChangePutsBackAPushUrlOfItsOwn) {
  git_out(repo, {"remote", "set-url", "--push", "origin", "/srv/own-push.git"});
  TappedGit git;
  git.fails = [](const GitArgs& args) { return has_args(args, {"set-url", "--push", "/srv/p.git"}); };
  auto updated = update_remote(repo, {"origin", "origin", "/srv/f.git", "/srv/p.git"}, git);
  EXPECT_EQ(updated.error(), "error: injected failure");
  EXPECT_EQ(config("remote.origin.url"), origin_url());
  EXPECT_EQ(config("remote.origin.pushurl"), "/srv/own-push.git");
}

TEST_F(RemoteConfig, DeleteRemovesOrSaysTheRemoteIsMissing) {
  EXPECT_EQ(answer_text(call("delete_remote", {{"repoPath", repo}, {"name", "origin"}})), "ok:\"\"");
  EXPECT_EQ(remote_list(), "");
  auto missing = call("delete_remote", {{"repoPath", repo}, {"name", "origin"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error_kind(), ErrKind::NotFound);
  EXPECT_EQ(missing.error(), "El remoto «origin» no existe.");
  EXPECT_NE(missing.err().detail.find("No such remote"), std::string::npos) << missing.err().detail;
}

}  // namespace
}  // namespace tw::git
