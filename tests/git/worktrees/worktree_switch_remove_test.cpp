// switch_worktree_branch and remove_worktree on real repositories: every refusal in its
// order, and the one Git change each makes when all checks pass.
#include "worktree_test_support.h"

namespace tw::git::wttest {
namespace {

class WorktreeChanges : public WorktreeRepo {
 protected:
  void SetUp() override {
    WorktreeRepo::SetUp();
    git_out(repo, {"worktree", "add", "-q", wt, "feature"});
    git_out(repo, {"worktree", "add", "-q", locked, "spare"});
    git_out(repo, {"worktree", "lock", locked});
    git_out(repo, {"branch", "suelta", first});
    git_out(repo, {"worktree", "add", "-q", "--detach", gone, first});
    fs::remove_all(gone);
  }
  std::string wt = dir / "trabajo";
  std::string locked = dir / "bloqueado";
  std::string gone = dir / "perdido";
};

TEST_F(WorktreeChanges, SwitchRefusesInOrderAndChangesNothing) {
  const std::string before = snapshot();
  struct Case {
    std::string path;
    std::string branch;
    std::string error;
  };
  const Case cases[] = {
      {"relativo", "suelta", "La ubicación del worktree debe ser una ruta absoluta."},
      {dir / "ninguno", "suelta", "La ubicación seleccionada no pertenece a un worktree de este repositorio."},
      {locked, "suelta", "El worktree está bloqueado y no admite cambios de rama."},
      {gone, "suelta", "El worktree está marcado como prunable; actualiza su estado antes de usarlo."},
      {wt, "no-existe", "La rama local «no-existe» no existe."},
      {wt, "main", "La rama «main» ya está abierta en otro worktree (" + repo + ")."},
      {wt, "spare", "La rama «spare» ya está abierta en otro worktree (" + locked + ")."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.branch);
    EXPECT_EQ(error_of("switch_worktree_branch", {{"path", c.path}, {"branch", c.branch}}), c.error);
  }
  EXPECT_FALSE(call("switch_worktree_branch", {{"path", wt}, {"branch", "-f"}}));
  auto same = call("switch_worktree_branch", {{"path", wt + "/"}, {"branch", "feature"}});
  ASSERT_TRUE(same) << same.error();
  EXPECT_EQ(same.value(), "La rama ya está asociada a este worktree.");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(WorktreeChanges, SwitchChecksOutTheBranchInThatWorktreeOnly) {
  auto switched = call("switch_worktree_branch", {{"path", wt}, {"branch", "suelta"}});
  ASSERT_TRUE(switched) << switched.error();
  EXPECT_EQ(branch_of(wt), "refs/heads/suelta");
  EXPECT_EQ(branch_of(repo), "refs/heads/main");
  // Asked from the linked worktree itself, the main one is switched in its own folder.
  git_out(repo, {"switch", "-q", "--detach"});
  auto from_linked = call("switch_worktree_branch", {{"repoPath", wt}, {"path", repo}, {"branch", "main"}});
  ASSERT_TRUE(from_linked) << from_linked.error();
  EXPECT_EQ(branch_of(repo), "refs/heads/main");
}

TEST_F(WorktreeChanges, RemoveRefusesInOrderAndRemovesOnlyAStillCleanSecondaryWorktree) {
  write_file(wt + "/nuevo.txt", "sin seguimiento\n");
  const std::string before = snapshot();
  struct Case {
    std::string repo_path;
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {repo, "", "Elige una carpeta para el worktree."},
      {repo, dir / "ninguno", "La ubicación seleccionada no pertenece a un worktree de este repositorio."},
      {wt, repo, "El worktree principal no se puede eliminar desde Tarnwick."},
      {wt, wt, "Cierra esta pestaña antes de eliminar el worktree que está abierto."},
      {repo, locked, "Desbloquea el worktree antes de eliminarlo."},
      {repo, gone, "El worktree está marcado como prunable; no se eliminará automáticamente."},
      {repo, wt, "El worktree tiene cambios locales. Guarda, prepara o descarta esos cambios antes de eliminarlo."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repo_path + " " + c.path);
    EXPECT_EQ(error_of("remove_worktree", {{"repoPath", c.repo_path}, {"path", c.path}}), c.error);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(read_file(wt + "/nuevo.txt"), "sin seguimiento\n");

  fs::remove(wt + "/nuevo.txt");
  auto removed = call("remove_worktree", {{"path", wt}});
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_FALSE(fs::exists(wt));
  EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find(wt), std::string::npos);
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "feature"})), first);  // the branch stays
}

TEST_F(WorktreeChanges, RemoveKeepsAWorktreeStoppedInAnOperation) {
  // A merge of an empty commit stopped before its own commit (no file changes), and a rebase
  // stopped at a "break" step, where Git shows no current patch.
  git_out(wt, {"switch", "-q", "-c", "vacia"});
  git_out(wt, {"commit", "-q", "--allow-empty", "-m", "vacío"});
  git_out(wt, {"switch", "-q", "feature"});
  git_out(wt, {"merge", "--no-commit", "--no-ff", "-q", "vacia"});
  EXPECT_EQ(error_of("remove_worktree", {{"path", wt}}),
            "El worktree tiene una operación Git pendiente. Resuélvela o abórtala antes de eliminarlo.");
  git_out(wt, {"merge", "--abort"});
  git_out(wt, {"-c", "sequence.editor=sed -i '1i break'", "rebase", "-q", "-i", "main"});
  EXPECT_EQ(error_of("remove_worktree", {{"path", wt}}),
            "El worktree tiene un rebase pendiente. Resuélvelo o abórtalo antes de eliminarlo.");
  EXPECT_TRUE(fs::is_directory(wt));
  git_out(wt, {"rebase", "--abort"});
}

TEST_F(WorktreeChanges, RemoveRefusesAWorktreeFolderThatIsALink) {
  const std::string moved = dir / "movido";
  fs::rename(wt, moved);
  fs::create_directory_symlink(moved, wt);
  EXPECT_EQ(error_of("remove_worktree", {{"path", wt}}),
            "No se eliminará un worktree cuya carpeta sea un enlace simbólico.");
  EXPECT_TRUE(fs::exists(moved + "/a.txt"));
}

}  // namespace
}  // namespace tw::git::wttest
