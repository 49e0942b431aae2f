// create_worktree and create_detached_worktree on real repositories: the location checks in
// their order, the branch and start-point rules, and a failed addition put back.
#include <sys/stat.h>

#include "worktree_test_support.h"

namespace tw::git::wttest {
namespace {

Json on_branch(const std::string& path, const std::string& branch) {
  return Json{{"path", path}, {"branch", branch}, {"startPoint", nullptr}, {"createBranch", false}};
}

TEST_F(WorktreeRepo, LocationsAreCheckedInOrderBeforeGitChangesAnything) {
  const std::string registered = dir / "registrado";
  git_out(repo, {"worktree", "add", "-q", registered, "spare"});
  write_file(dir / "con-oculto/.oculto", "x");
  write_file(dir / "archivo", "x");
  fs::create_directory(dir / "destino-real");
  fs::create_directory_symlink(dir / "destino-real", dir / "enlace");
  const std::string before = snapshot();

  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"", "Elige una carpeta para el worktree."},
      {" \t\n", "Elige una carpeta para el worktree."},
      {"relativo/wt", "La ubicación del worktree debe ser una ruta absoluta."},
      {"../wt", "La ubicación del worktree debe ser una ruta absoluta."},  // relative wins over ".."
      {"C:\\wt", "La ubicación del worktree debe ser una ruta absoluta."},
      {"~/wt", "La ubicación del worktree debe ser una ruta absoluta."},
      {dir / "a/../wt", "La ubicación del worktree no puede contener segmentos «..»."},
      {dir / "..", "La ubicación del worktree no puede contener segmentos «..»."},
      {registered, "Ya existe un worktree registrado en esa ubicación."},
      {"  " + registered + "/ ", "Ya existe un worktree registrado en esa ubicación."},
      {dir / "./registrado", "Ya existe un worktree registrado en esa ubicación."},
      {repo, "Ya existe un worktree registrado en esa ubicación."},
      {dir / "falta/wt", "La carpeta padre del worktree no existe."},
      {dir / "archivo/wt", "La carpeta padre del worktree no existe."},
      {dir / "enlace", "La ubicación del worktree no puede ser un enlace simbólico."},
      {dir / "con-oculto", "La carpeta elegida para el worktree debe estar vacía o no existir."},
      {dir / "archivo", "La ubicación del worktree debe ser una carpeta."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(error_of("create_worktree", on_branch(c.path, "feature")), c.error);
    EXPECT_EQ(error_of("create_detached_worktree", {{"path", c.path}, {"commitHash", first}}), c.error);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(read_file(dir / "con-oculto/.oculto"), "x");
  EXPECT_TRUE(fs::is_empty(dir / "destino-real"));
}

TEST_F(WorktreeRepo, CreatesOnAnExistingBranchInAnEmptyFolderAndOnNewBranches) {
  fs::create_directory(dir / "vacia");
  auto existing = call("create_worktree", on_branch("  " + (dir / "vacia") + "  ", "feature"));
  ASSERT_TRUE(existing) << existing.error();
  EXPECT_TRUE(existing.value().is_string());
  EXPECT_EQ(branch_of(dir / "vacia"), "refs/heads/feature");
  EXPECT_EQ(head(dir / "vacia"), first);

  // No start point: the new branch starts at HEAD; a named one is resolved to its commit.
  auto at_head = call("create_worktree",
                      {{"path", dir / "nueva"}, {"branch", "nueva"}, {"startPoint", nullptr}, {"createBranch", true}});
  ASSERT_TRUE(at_head) << at_head.error();
  EXPECT_EQ(branch_of(dir / "nueva"), "refs/heads/nueva");
  EXPECT_EQ(head(dir / "nueva"), second);
  auto at_feature =
      call("create_worktree",
           {{"path", dir / "desde"}, {"branch", "desde"}, {"startPoint", " feature "}, {"createBranch", true}});
  ASSERT_TRUE(at_feature) << at_feature.error();
  EXPECT_EQ(head(dir / "desde"), first);
  auto blank_start =
      call("create_worktree",
           {{"path", dir / "blanco"}, {"branch", "blanco"}, {"startPoint", "  "}, {"createBranch", true}});
  ASSERT_TRUE(blank_start) << blank_start.error();
  EXPECT_EQ(head(dir / "blanco"), second);
}

TEST_F(WorktreeRepo, BranchAndStartPointRulesRefuseBeforeGitRuns) {
  const std::string before = snapshot();
  struct Case {
    const char* branch;
    Json start;
    bool create;
    std::string error;
  };
  const Case cases[] = {
      {"no-existe", nullptr, false, "La rama local «no-existe» no existe."},
      {"feature", nullptr, true, "La rama local «feature» ya existe. Usa la opción de rama existente."},
      {"nueva", "nada", true, "«nada» no apunta a un commit válido."},
      {"nueva", "-c", true, "El punto de partida del worktree no es válido."},
      {"nueva", "--orphan", true, "El punto de partida del worktree no es válido."},
      {"nueva", "main feature", true, "El punto de partida del worktree no es válido."},
      {"nueva", "deadbeef", true, "«deadbeef» no apunta a un commit válido."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    EXPECT_EQ(
        error_of("create_worktree",
                 {{"path", dir / "wt"}, {"branch", c.branch}, {"startPoint", c.start}, {"createBranch", c.create}}),
        c.error);
  }
  for (const char* bad : {"-b", " main", "a..b", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(call("create_worktree", {{"path", dir / "wt"}, {"branch", bad}, {"createBranch", true}}));
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(fs::exists(dir / "wt"));
}

TEST_F(WorktreeRepo, DetachedWorktreeStandsAtTheResolvedCommit) {
  auto made = call("create_detached_worktree", {{"path", dir / "suelto"}, {"commitHash", first.substr(0, 8)}});
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(head(dir / "suelto"), first);
  EXPECT_EQ(git_status(dir / "suelto", {"symbolic-ref", "-q", "HEAD"}), 1);  // detached

  const std::string before = snapshot();
  EXPECT_EQ(error_of("create_detached_worktree", {{"path", dir / "otro"}, {"commitHash", "--detach"}}),
            error_of("create_detached_worktree", {{"path", dir / "otro"}, {"commitHash", "zzzzzzz"}}));
  EXPECT_FALSE(error_of("create_detached_worktree", {{"path", dir / "otro"}, {"commitHash", "deadbeef00"}}).empty());
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(fs::exists(dir / "otro"));
}

// Git makes the branch of "-b" before the worktree and keeps it when the worktree fails; a
// failing post-checkout hook is reported after the worktree was made. Either way the
// repository ends as it was.
TEST_F(WorktreeRepo, AFailedAdditionLeavesNoWorktreeNoNewBranchAndTheFolderAsItWas) {
  const std::string before = snapshot();
  {
    // Git cannot record any worktree: it fails after creating the branch.
    write_file(repo + "/.git/worktrees", "");
    auto failed = call("create_worktree",
                       {{"path", dir / "wt"}, {"branch", "nueva"}, {"startPoint", "feature"}, {"createBranch", true}});
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("worktrees"), std::string::npos) << failed.error();
    EXPECT_EQ(failed.error().find("No se pudo restaurar"), std::string::npos) << failed.error();
    EXPECT_FALSE(fs::exists(dir / "wt"));
    fs::remove(repo + "/.git/worktrees");
    EXPECT_EQ(snapshot(), before);
  }
  write_file(repo + "/.git/hooks/post-checkout", "#!/bin/sh\necho 'el hook falló' >&2\nexit 3\n");
  fs::permissions(repo + "/.git/hooks/post-checkout", fs::perms::owner_all);
  fs::create_directory(dir / "vacia");
  const Json attempts[] = {
      {{"path", dir / "vacia"}, {"branch", "nueva"}, {"startPoint", nullptr}, {"createBranch", true}},
      {{"path", dir / "vacia"}, {"branch", "feature"}, {"startPoint", nullptr}, {"createBranch", false}},
      {{"path", dir / "nueva-carpeta"}, {"branch", "spare"}, {"startPoint", nullptr}, {"createBranch", false}},
  };
  for (const Json& args : attempts) {
    SCOPED_TRACE(args.dump());
    auto failed = call("create_worktree", args);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("el hook falló"), std::string::npos) << failed.error();
    EXPECT_EQ(snapshot(), before);
  }
  auto detached = call("create_detached_worktree", {{"path", dir / "vacia"}, {"commitHash", first}});
  ASSERT_FALSE(detached);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(fs::is_directory(dir / "vacia"));
  EXPECT_TRUE(fs::is_empty(dir / "vacia"));
  EXPECT_FALSE(fs::exists(dir / "nueva-carpeta"));
}

// When the worktree cannot be taken away again (here a hook locked it), the answer says so
// beside Git's own failure, and the branch of that worktree is left alone.
TEST_F(WorktreeRepo, AFailedRestoreIsReportedInTheSameMessage) {
  write_file(repo + "/.git/hooks/post-checkout",
             "#!/bin/sh\ngit worktree lock --reason gancho \"$(pwd)\"\necho 'el hook falló' >&2\nexit 3\n");
  fs::permissions(repo + "/.git/hooks/post-checkout", fs::perms::owner_all);
  auto failed = call("create_worktree",
                     {{"path", dir / "wt"}, {"branch", "nueva"}, {"startPoint", nullptr}, {"createBranch", true}});
  ASSERT_FALSE(failed);
  const std::string& message = failed.error();
  EXPECT_NE(message.find("el hook falló"), std::string::npos) << message;
  EXPECT_NE(message.find(". No se pudo restaurar el repositorio: fatal: cannot remove a locked working tree"),
            std::string::npos)
      << message;
  EXPECT_EQ(branch_of(dir / "wt"), "refs/heads/nueva");
}

// A new branch never gets tracking settings, whatever branch.autoSetupMerge says and whatever
// kind of start point it has.
TEST_F(WorktreeRepo, ANewBranchTracksNothingUnderAutoSetupMergeAlways) {
  git_out(repo, {"config", "branch.autoSetupMerge", "always"});
  git_out(repo, {"update-ref", "refs/remotes/origin/feature", first});
  const std::string starts[] = {"feature", "main", "origin/feature", "HEAD"};
  int n = 0;
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    const std::string branch = "nueva" + std::to_string(n++);
    auto made = call("create_worktree",
                     {{"path", dir / branch}, {"branch", branch}, {"startPoint", start}, {"createBranch", true}});
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(branch_of(dir / branch), "refs/heads/" + branch);
    EXPECT_EQ(git_status(repo, {"config", "--get-regexp", "^branch\\." + branch + "\\."}), 1)
        << git_out(repo, {"config", "--get-regexp", "^branch\\."});
  }
}

}  // namespace
}  // namespace tw::git::wttest
