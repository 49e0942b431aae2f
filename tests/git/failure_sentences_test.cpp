// A failed Git run of a known kind answers the user's sentence, with what Git wrote as the
// detail: every command, since every run passes the runner. The files and the repository the
// sentence names are the ones Git named, however the user's configuration has Git print them.
#include "git/failure_sentences.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "working_tree/working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Forty hex digits, the length of a full SHA-1 hash, so Git takes it as an object name and fails
// only when it looks the object up.
constexpr const char* kAbsent = "1234567890abcdef1234567890abcdef12345678";

// The sentence a row expects: a text, or one made once the row has run (naming what it made).
struct Sentence {
  // Wraps the fixed text in a callable, so the test loop can ask every row for its sentence in the
  // same way.
  Sentence(std::string text) : said([text] { return text; }) {}  // NOLINT(google-explicit-constructor)
  // Needed for string literals in the table: going from a literal to std::string and then to
  // Sentence would take two user-defined conversions, and C++ applies only one implicitly.
  Sentence(const char* text) : Sentence(std::string(text)) {}    // NOLINT(google-explicit-constructor)
  // Takes part only for something callable without arguments whose result converts to std::string,
  // so plain text goes to the two constructors above.
  template <class Later, class = std::enable_if_t<std::is_invocable_r_v<std::string, Later>>>
  Sentence(Later later) : said(std::move(later)) {}  // NOLINT(google-explicit-constructor)
  // Called when the sentence is compared, not when the table is built; a sentence naming a hash
  // made by its row depends on that.
  std::function<std::string()> said;
};

// Git's words (git 2.39.5, LC_ALL=C.UTF-8), the advice lines included or not as the user's
// advice.* settings leave them, and the sentence each becomes.
TEST(FailureSentence, NamesWhatGitNamed) {
  // "told" is what Git wrote, and an empty "sentence" means that failure_sentence has none to
  // offer for that kind and text.
  struct Case {
    ErrKind kind;
    std::string told;
    std::optional<std::string> sentence;
  };
  // Shared ending of the sentences about uncommitted changes alone; when untracked files are
  // involved too, the advice is worded to cover both.
  const std::string keep_changes = "Haz un commit con esos cambios o guárdalos en un stash, y vuelve a intentarlo.";
  // Some rules the rows fix: at most three names are listed and the rest counted, so a to e become
  // «a», «b», «c» y 2 más. One file takes the singular wording and several the plural. A blank at
  // the end of a path is kept, as in «/tmp/cap/repo », while the slash ending a URL is dropped.
  // When Git reports changed and untracked files together, both go into one sentence.
  const Case cases[] = {
      {ErrKind::WouldOverwrite,
       "error: Your local changes to the following files would be overwritten by checkout:\n\tnúmeros.txt\nPlease "
       "commit your changes or stash them before you switch branches.\nAborting",
       "Git se detuvo para no perder tus cambios sin commit en «números.txt». " + keep_changes},
      // Without the advice lines.
      {ErrKind::WouldOverwrite,
       "error: Your local changes to the following files would be overwritten by merge:\n\ta.txt\n\tb.txt\nAborting",
       "Git se detuvo para no perder tus cambios sin commit en «a.txt», «b.txt». " + keep_changes},
      {ErrKind::WouldOverwrite,
       "error: The following untracked working tree files would be overwritten by checkout:\n\ta\n\tb\n\tc\n\td\n\te\n"
       "Please move or remove them before you switch branches.\nAborting",
       "Git se detuvo para no sobrescribir tus archivos sin seguimiento «a», «b», «c» y 2 más. Mueve esos archivos a "
       "otra carpeta o elimínalos, y vuelve a intentarlo."},
      {ErrKind::WouldOverwrite,
       "error: Your local changes to the following files would be overwritten by checkout:\n\ta.txt\nPlease commit "
       "your changes or stash them before you switch branches.\nerror: The following untracked working tree files "
       "would be overwritten by checkout:\n\tcanción.txt\nPlease move or remove them before you switch "
       "branches.\nAborting",
       "Git se detuvo para no perder tus cambios sin commit en «a.txt» ni sobrescribir tu archivo sin seguimiento "
       "«canción.txt». Haz un commit con esos cambios o guárdalos en un stash; mueve ese archivo a otra carpeta o "
       "elimínalo, y vuelve a intentarlo."},
      {ErrKind::WouldOverwrite,
       "error: The following untracked working tree files would be overwritten by reset:\n\tx.txt\nPlease move or "
       "remove them before you reset.\nAborting\nfatal: could not move back to "
       "879d623b794992e954a78d055659257f7a5cea59",
       "Git se detuvo para no sobrescribir tu archivo sin seguimiento «x.txt». Mueve ese archivo a otra carpeta o "
       "elimínalo, y vuelve a intentarlo."},
      {ErrKind::WouldOverwrite,
       "error: The following untracked working tree files would be removed by checkout:\n\tbuild/out.o\nPlease move "
       "or remove them before you switch branches.\nAborting",
       "Git se detuvo para no eliminar tu archivo sin seguimiento «build/out.o». Mueve ese archivo a otra carpeta o "
       "elimínalo, y vuelve a intentarlo."},
      {ErrKind::WouldOverwrite,
       "error: Updating the following directories would lose untracked files in them:\n\tdatos\n\nAborting",
       "Git se detuvo para no perder los archivos sin seguimiento de la carpeta «datos». Mueve esos archivos a otra "
       "carpeta o elimínalos, y vuelve a intentarlo."},
      // A stash's untracked files back in the work tree, after a pop that was stopped.
      {ErrKind::WouldOverwrite,
       "u.txt already exists, no checkout\nerror: could not restore untracked files from stash",
       "Git se detuvo para no sobrescribir tu archivo sin seguimiento «u.txt». Mueve ese archivo a otra carpeta o "
       "elimínalo, y vuelve a intentarlo."},
      {ErrKind::WouldOverwrite, "error: Entry 'a.txt' would be overwritten by merge. Cannot merge.",
       "Git se detuvo para no perder tus cambios sin commit en «a.txt». " + keep_changes},
      // A path Git quotes (a line break in its name) is named as it is.
      {ErrKind::WouldOverwrite,
       "error: The following untracked working tree files would be overwritten by "
       "merge:\n\t\"l\\303\\255nea\\nrota\"\n",
       "Git se detuvo para no sobrescribir tu archivo sin seguimiento «línea\nrota». Mueve ese archivo a otra carpeta "
       "o elimínalo, y vuelve a intentarlo."},
      {ErrKind::WouldOverwrite, "error: cannot rebase: You have unstaged changes.\nerror: Please commit or stash them.",
       "Git se detuvo para no perder tus cambios sin commit. " + keep_changes},
      {ErrKind::RepositoryUnavailable,
       "fatal: '/tmp/cap/repo ' does not appear to be a git repository\nfatal: Could not read from remote "
       "repository.\n\nPlease make sure you have the correct access rights\nand the repository exists.",
       "No hay ningún repositorio en «/tmp/cap/repo », o no tienes acceso a él."},
      {ErrKind::RepositoryUnavailable, "Cloning into 'y'...\nfatal: repository '/tmp/cap/nope' does not exist",
       "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él."},
      {ErrKind::RepositoryUnavailable,
       "remote: Repository not found.\nfatal: repository 'https://github.com/ana/nada.git/' not found",
       "No hay ningún repositorio en «https://github.com/ana/nada.git», o no tienes acceso a él."},
      {ErrKind::RepositoryUnavailable, "fatal: cannot change to '/tmp/cap/gone': No such file or directory",
       "No se pudo abrir la carpeta «/tmp/cap/gone»: ya no existe o no se puede leer."},
      {ErrKind::RepositoryUnavailable, "fatal: not a git repository (or any of the parent directories): .git",
       "Git no encontró ningún repositorio en esta carpeta: puede que se haya movido o eliminado."},
      {ErrKind::BranchNotMerged,
       "error: The branch 'side' is not fully merged.\nIf you are sure you want to delete it, run 'git branch -D "
       "side'.",
       "La rama «side» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos."},
      {ErrKind::Offline,
       "fatal: unable to access 'http://127.0.0.1:1/x.git/': Failed to connect to 127.0.0.1 port 1 after 0 ms: "
       "Couldn't connect to server",
       "No se pudo conectar con el remoto. Comprueba tu conexión y vuelve a intentarlo."},
      {ErrKind::Authentication, "fatal: Authentication failed for 'https://example.com/r.git/'",
       "Git rechazó las credenciales configuradas en el sistema."},
      {ErrKind::NonFastForward,
       "To /srv/b.git\n ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs to "
       "'/srv/b.git'",
       "El remoto contiene cambios que todavía no tienes, y Git no los sobrescribió."},
      {ErrKind::Diverged, "fatal: Not possible to fast-forward, aborting.",
       "La rama local y la remota tienen commits propios: Git no puede avanzar la local sin integrarlas."},
      {ErrKind::NotFound, "fatal: Could not parse object '1234567890abcdef'.",
       "El commit «1234567890abcdef» no existe en este repositorio."},
      {ErrKind::NotFound, "fatal: No such remote 'nada'", "El remoto «nada» no existe."},
      {ErrKind::Validation, "fatal: strange pathname '-oProxyCommand=x' blocked",
       "Git bloqueó la dirección del remoto: «-oProxyCommand=x» no es una ruta válida en el servidor. Corrige la "
       "dirección del remoto."},
      {ErrKind::Validation, "error: unable to create file datos/largo: File name too long",
       "Un nombre es demasiado largo para el sistema de archivos. Elige un nombre más corto."},
      // A stop on conflicts whose words name no commit.
      {ErrKind::Conflict, "CONFLICT (content): Merge conflict in a.txt",
       "Git se detuvo por conflictos. Resuélvelos en Cambios y continúa, o aborta la operación."},
      // Kinds told elsewhere (a lock file, a time limit) or no better than Git's words.
      {ErrKind::Git, "error: gpg failed to sign the data", std::nullopt},
      {ErrKind::Locked, "fatal: Unable to create '/r/.git/index.lock': File exists.", std::nullopt},
      {ErrKind::Validation, "error: something Git refused in words of its own", std::nullopt},
      {ErrKind::Timeout, "", std::nullopt},
      {ErrKind::Other, "", std::nullopt},
  };
  // Compares optionals, so a row expecting no sentence fails if any text is returned; Git's words
  // are printed to identify the row.
  for (const Case& c : cases) EXPECT_EQ(failure_sentence(c.kind, c.told), c.sentence) << c.told;
}

// Helpers that build the starting state of a row and return the path of its repository. Rows of
// one test share dir, so each must pass a name not used before.
class FailureSentences : public WorkingTreeTest {
 protected:
  // A repository with "números.txt" committed on main, and "choque" changing it.
  std::string clashing(const std::string& name) {
    const std::string at = dir / name;
    init_with_identity(at);
    commit_files(at, {{"números.txt", "1\n"}}, "inicio");
    // The branch starts at the first commit, which leaves main one commit behind it and without
    // canción.txt.
    git_out(at, {"switch", "-q", "-c", "choque"});
    // The two files collide in different ways: números.txt is tracked on main, so a local edit is
    // in the way of a switch, while canción.txt exists only here, so on main a file of that name
    // is untracked.
    commit_files(at, {{"números.txt", "2\n"}, {"canción.txt", "choque\n"}}, "choque");
    // Rows begin on main with a clean work tree; those that need a collision write over the files
    // afterwards.
    git_out(at, {"switch", "-q", "main"});
    return at;
  }

  // A clone of a bare repository holding main, with main checked out and tracking it.
  std::string cloned(const std::string& name) {
    // The bare repository plays the remote. By default Git refuses a push to the branch checked
    // out in a repository with a work tree, and remote_moves pushes to main.
    const std::string bare = dir / (name + ".git");
    const std::string source = dir / (name + "-source");
    init_with_identity(source);
    commit_files(source, {{"f.txt", "uno\n"}}, "inicio");
    git_out(dir.path(), {"clone", "-q", "--bare", source, bare});
    // Cloning from the bare repository sets up origin and makes main track origin/main, which the
    // pull, push and fetch rows rely on.
    git_out(dir.path(), {"clone", "-q", bare, dir / name});
    // A clone does not copy the configuration of its source, so the identity has to be set again
    // for the commits rows make here.
    git_out(dir / name, {"config", "user.name", "Ana Tester"});
    git_out(dir / name, {"config", "user.email", "ana@example.com"});
    return dir / name;
  }

  // The remote of `repo` gains a commit writing `file`.
  void remote_moves(const std::string& repo, const std::string& file) {
    // Works through a second clone, so the repository under test does not learn of the new commit:
    // its origin/main stays where it was until something fetches.
    const std::string other = repo + "-other";
    // Finds the remote by the naming of cloned(), path plus ".git", so repo must be a path which
    // that helper returned.
    git_out(dir.path(), {"clone", "-q", repo + ".git", other});
    git_out(other, {"config", "user.name", "Otra"});
    git_out(other, {"config", "user.email", "otra@example.com"});
    commit_files(other, {{file, "remoto\n"}}, "en el remoto");
    git_out(other, {"push", "-q", "origin", "main"});
  }

  // A stash of an edit of f.txt and of the untracked u.txt, applied back as a pop stopped
  // before it dropped the entry leaves it.
  std::string popped_halfway(const std::string& name) {
    const std::string at = dir / name;
    init_with_identity(at);
    commit_files(at, {{"f.txt", "uno\n"}}, "inicio");
    write_file(at + "/f.txt", "guardado\n");
    write_file(at + "/u.txt", "mío\n");
    // Takes both files out of the work tree: f.txt returns to "uno" and u.txt disappears. Without
    // --include-untracked, u.txt would stay behind and not be part of the entry.
    git_out(at, {"stash", "push", "-q", "--include-untracked"});
    // Apply restores both files but keeps the entry, so stash@{0} can be applied again and then
    // meets its own edit of f.txt and its own u.txt.
    git_out(at, {"stash", "apply", "-q"});
    return at;
  }
};

// Each command refused by Git for a reason of a known kind: its sentence in Spanish, naming
// the files or the repository as Git named them, and Git's words as the detail. The hostile
// global configuration (core.quotePath, color.ui=always, ...) is in force for every run.
TEST_F(FailureSentences, EveryCommandAnswersTheSentenceWithGitsWordsAsTheDetail) {
  // Ending common to the rows in which only uncommitted changes are in the way.
  const std::string keep_changes = "Haz un commit con esos cambios o guárdalos en un stash, y vuelve a intentarlo.";
  // The abbreviated hash Git names in its words of a stop on conflicts, once the row has run.
  std::string short_hash;
  // Reads short_hash by reference at the moment of the call, so it must be called after the row
  // has stored the hash; before that the sentence would name an empty commit.
  const auto picked_conflict = [&](const std::string& verb) {
    return "Git se detuvo por conflictos al " + verb + " el commit «" + short_hash +
           "». Resuélvelos en Cambios y continúa, o aborta la operación.";
  };
  struct Row {
    const char* what;
    std::function<Result<Json>()> run;
    ErrKind kind;
    Sentence sentence;
    std::string git_words;  // in the detail
  };
  // Building the table runs no command: each repository is made inside its row's lambda when the
  // loop calls it. The detail is searched for a fragment, since the rest of Git's words may hold
  // paths or hashes that change from run to run.
  const std::vector<Row> rows = {
      {"a branch switch over a changed file",
       [&] {
         const std::string at = clashing("switch");
         // main has "1" and choque has "2", so the switch must rewrite the file and would lose
         // this third content.
         write_file(at + "/números.txt", "mío\n");
         return app.call("checkout_branch", {{"repoPath", at}, {"name", "choque"}});
       },
       ErrKind::WouldOverwrite, "Git se detuvo para no perder tus cambios sin commit en «números.txt». " + keep_changes,
       "would be overwritten by checkout"},
      {"a branch made from another over a changed file",
       [&] {
         const std::string at = clashing("create");
         write_file(at + "/números.txt", "mío\n");
         // The new branch starts at choque, not at the current commit, so creating it also has to
         // change números.txt in the work tree.
         return app.call("create_branch", {{"repoPath", at}, {"name", "nueva"}, {"startPoint", "choque"}});
       },
       ErrKind::WouldOverwrite, "Git se detuvo para no perder tus cambios sin commit en «números.txt». " + keep_changes,
       "would be overwritten by checkout"},
      {"a branch switch over a changed file and an untracked one",
       [&] {
         const std::string at = clashing("both");
         write_file(at + "/números.txt", "mío\n");
         // On main nothing tracks canción.txt, so Git reports it in its second list, apart from
         // the edit of números.txt; the answer has to join both lists.
         write_file(at + "/canción.txt", "mía\n");
         return app.call("checkout_branch", {{"repoPath", at}, {"name", "choque"}});
       },
       ErrKind::WouldOverwrite,
       "Git se detuvo para no perder tus cambios sin commit en «números.txt» ni sobrescribir tu archivo sin "
       "seguimiento «canción.txt». Haz un commit con esos cambios o guárdalos en un stash; mueve ese archivo a otra "
       "carpeta o elimínalo, y vuelve a intentarlo.",
       "untracked working tree files would be overwritten by checkout"},
      {"a rebase abort over a file of the user's",
       [&]() -> Result<Json> {
         const std::string at = dir / "abort";
         init_with_identity(at);
         commit_files(at, {{"a.txt", "uno\n"}}, "inicio");
         git_out(at, {"switch", "-q", "-c", "tema"});
         // This commit and the one on main change the same line of a.txt, which stops the rebase
         // at the first of the two commits of tema.
         commit_files(at, {{"a.txt", "tema\n"}}, "tema cambia a");
         // Has to be the second commit: when the rebase stops at the first, x.txt has not been
         // brought in yet, so a file of that name is the user's own.
         commit_files(at, {{"x.txt", "tema\n"}}, "tema añade x");
         git_out(at, {"switch", "-q", "main"});
         commit_files(at, {{"a.txt", "main\n"}}, "main cambia a");
         git_out(at, {"switch", "-q", "tema"});
         auto started =
             app.call("rebase_branches", {{"repoPath", at}, {"sourceBranch", "tema"}, {"baseBranch", "main"}});
         // Hands a failed start to the loop as the answer, where its kind and sentence would not
         // match, instead of reading a value that is not there.
         if (!started) return started;
         EXPECT_EQ(started.value()["status"], "conflicted");
         // Aborting returns to the tip of tema, where x.txt is tracked, and so would write over
         // this untracked file.
         write_file(at + "/x.txt", "mío\n");
         // The abort names the operation by the identifier that the conflicted start returned.
         return app.call("abort_rebase",
                         {{"repoPath", at}, {"operationId", started.value()["operation"]["operationId"]}});
       },
       ErrKind::WouldOverwrite,
       "Git se detuvo para no sobrescribir tu archivo sin seguimiento «x.txt». Mueve ese archivo a otra carpeta o "
       "elimínalo, y vuelve a intentarlo.",
       "would be overwritten by reset"},
      {"a stash popped again over its own edit",
       [&] {
         // Both files restored by the helper are still in place, so the pop meets a changed file
         // and an untracked one at once.
         const std::string at = popped_halfway("pop");
         return app.call("pop_stash", {{"repoPath", at}, {"reference", "stash@{0}"}});
       },
       ErrKind::WouldOverwrite,
       "Git se detuvo para no perder tus cambios sin commit en «f.txt» ni sobrescribir tu "
       "archivo sin seguimiento «u.txt». Haz un commit con esos cambios o guárdalos en un stash; mueve ese archivo a "
       "otra "
       "carpeta o elimínalo, y vuelve a intentarlo.",
       "would be overwritten by merge"},
      {"a stash applied again over its own untracked file",
       [&] {
         const std::string at = popped_halfway("apply");
         // Puts f.txt back to its committed text, so the untracked u.txt is the only thing left in
         // the way and Git uses different words for it.
         git_out(at, {"checkout", "-q", "--", "f.txt"});
         return app.call("apply_stash", {{"repoPath", at}, {"reference", "stash@{0}"}});
       },
       ErrKind::WouldOverwrite,
       "Git se detuvo para no sobrescribir tu archivo sin seguimiento «u.txt». Mueve ese archivo a otra carpeta o "
       "elimínalo, y vuelve a intentarlo.",
       "u.txt already exists, no checkout"},
      {"a pull over a changed file",
       [&] {
         const std::string at = cloned("pull-changed");
         // The remote's commit changes the same file as the local edit; the pull could otherwise
         // simply advance main.
         remote_moves(at, "f.txt");
         write_file(at + "/f.txt", "mío\n");
         return app.call("pull_repository", {{"repoPath", at}});
       },
       ErrKind::WouldOverwrite, "Git se detuvo para no perder tus cambios sin commit en «f.txt». " + keep_changes,
       "would be overwritten by merge"},
      {"a pull of a branch that diverged",
       [&] {
         const std::string at = cloned("pull-diverged");
         remote_moves(at, "g.txt");
         // The commits write different files, g.txt on the remote and h.txt here, so no content
         // clashes: the pull is refused only because each side has a commit the other lacks.
         commit_files(at, {{"h.txt", "local\n"}}, "local");
         return app.call("pull_repository", {{"repoPath", at}});
       },
       ErrKind::Diverged,
       "«main» y «origin/main» tienen commits propios, y Pull solo avanza la rama cuando no han divergido. Para "
       "integrarlas: en la lista de ramas, abre el menú de «origin/main», elige «Crear rama desde este punto» y crea "
       "la rama con «Nueva rama»; después cambia de nuevo a «main» y pulsa «Merge» en la barra de comandos para "
       "fusionar en ella la rama nueva.",
       "Not possible to fast-forward"},
      {"a fetch from an address with a blank at its end",
       [&] {
         const std::string at = cloned("blank");
         // The blank belongs to the path. If it were trimmed on the way to the sentence, the user
         // would read an address that is not the configured one.
         git_out(at, {"remote", "set-url", "origin", dir / "nada "});
         return app.call("fetch_repository", {{"repoPath", at}});
       },
       ErrKind::RepositoryUnavailable,
       "No hay ningún repositorio en «" + (dir / "nada ") + "», o no tienes acceso a él.",
       "does not appear to be a git repository"},
      {"a fetch from a port nobody listens on",
       [&] {
         const std::string at = cloned("offline");
         // The loopback address keeps the failure on this machine: the connection to port 1 is
         // refused without any need for a network.
         git_out(at, {"remote", "set-url", "origin", "http://127.0.0.1:1/nada.git"});
         return app.call("fetch_repository", {{"repoPath", at}});
       },
       ErrKind::Offline, "No se pudo conectar con el remoto. Comprueba tu conexión y vuelve a intentarlo.",
       "Failed to connect to 127.0.0.1 port 1"},
      {"a push the remote is ahead of",
       [&] {
         const std::string at = cloned("behind");
         remote_moves(at, "g.txt");
         commit_files(at, {{"h.txt", "local\n"}}, "local");
         // Brings the remote's commit into origin/main without integrating it, so the push is
         // refused although the local repository already knows what it lacks.
         git_out(at, {"fetch", "-q"});
         return app.call("push_repository", {{"repoPath", at}});
       },
       ErrKind::NonFastForward, "El remoto contiene cambios que todavía no tienes, y Git no los sobrescribió.",
       "[rejected]"},
      // A hook writes for a terminal too: its colours never reach the answer.
      {"a commit its hook refuses in colour",
       [&] {
         const std::string at = clashing("hook");
         // The colour codes split the text: "no" is followed by a reset and only then by " se
         // admite". The fragment "no se admite" is found in the detail only once the codes have
         // been removed.
         write_file(at + "/.git/hooks/pre-commit",
                    "#!/bin/sh\nprintf '\\033[1;31mno\\033[0m se admite\\033[K\\n' >&2\nexit 1\n");
         ::chmod((at + "/.git/hooks/pre-commit").c_str(), 0755);
         write_file(at + "/números.txt", "mío\n");
         // Stages the edit so that the commit has a change to record and the hook is the one
         // reason for refusing it.
         git_out(at, {"add", "números.txt"});
         return app.call(
             "commit_changes",
             {{"repoPath", at}, {"message", "cambio"}, {"identityName", "Ana"}, {"identityEmail", "ana@example.com"}});
       },
       ErrKind::Git, "El hook pre-commit rechazó el commit.", "no se admite"},
      {"deleting a branch no other holds",
       [&] {
         // The helper leaves main checked out, and the commit of choque is in no other branch, so
         // deleting it would leave that commit without a branch.
         const std::string at = clashing("unmerged");
         return app.call("delete_branch", {{"repoPath", at}, {"name", "choque"}});
       },
       ErrKind::BranchNotMerged,
       "La rama «choque» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.",
       "The branch 'choque' is not fully merged"},
      // What was named is not in the repository: the kind says so (not-found), and so does the
      // sentence, naming it.
      {"the detail of a commit that is not there",
       [&] {
         return app.call("get_commit_detail", {{"repoPath", clashing("detail")}, {"commitHash", kAbsent}});
       },
       ErrKind::NotFound, "El commit «" + std::string(kAbsent) + "» no existe en este repositorio.",
       "fatal: bad object " + std::string(kAbsent)},
      {"picking a commit that is not there",
       [&] {
         return app.call("cherry_pick_commit", {{"repoPath", clashing("pick-absent")}, {"commitHash", kAbsent}});
       },
       ErrKind::NotFound, "El commit «" + std::string(kAbsent) + "» no existe en este repositorio.",
       "fatal: bad object " + std::string(kAbsent)},
      {"reverting a commit that is not there",
       [&] {
         return app.call("revert_commit",
                         {{"repoPath", clashing("revert-absent")}, {"commitHash", kAbsent}, {"mainline", nullptr}});
       },
       ErrKind::NotFound, "El commit «" + std::string(kAbsent) + "» no existe en este repositorio.",
       "fatal: bad object " + std::string(kAbsent)},
      {"editing the message of a commit that is not there",
       [&] {
         // Seven digits are an abbreviation, so Git fails to resolve the text as a revision
         // instead of missing an object; this gives other words than the full hash above, and
         // another sentence.
         return app.call("edit_commit_message",
                         {{"repoPath", clashing("edit")}, {"commitHash", "abcdef1"}, {"message", "nuevo"}});
       },
       ErrKind::NotFound, "«abcdef1» no es ningún commit, rama ni etiqueta de este repositorio.",
       "fatal: ambiguous argument 'abcdef1'"},
      {"a first stash in a repository without commits",
       [&] {
         const std::string at = dir / "no-commits";
         init_with_identity(at);
         // There is something to stash, so the missing first commit is the reason for the refusal:
         // a stash entry is built on top of HEAD.
         write_file(at + "/nuevo.txt", "nuevo\n");
         return app.call("create_stash", {{"repoPath", at}, {"message", "guardado"}});
       },
       ErrKind::NotFound,
       "Este repositorio todavía no tiene commits: haz el primer commit antes de guardar cambios en un stash.",
       "You do not have the initial commit yet"},
      {"deleting a tag that is not there",
       [&] {
         return app.call("delete_tag", {{"repoPath", clashing("tag")}, {"name", "nosuch"}});
       },
       ErrKind::NotFound, "La etiqueta «nosuch» no existe.", "error: tag 'nosuch' not found."},
      {"deleting a remote that is not there",
       [&] {
         return app.call("delete_remote", {{"repoPath", clashing("remote")}, {"name", "nosuch"}});
       },
       ErrKind::NotFound, "El remoto «nosuch» no existe.", "error: No such remote: 'nosuch'"},
      {"the tip to tag in a repository without commits",
       [&] {
         const std::string at = dir / "empty";
         // The repository is initialized but gets no commit, so its current branch has no tip that
         // could be resolved.
         init_with_identity(at);
         return app.call("resolve_tag_target", {{"repoPath", at}, {"branchName", nullptr}});
       },
       ErrKind::NotFound,
       "Git no encontró ese commit: la rama todavía no tiene commits, o la rama, etiqueta o commit ya no existe.",
       "fatal: Needed a single revision"},
      // Refused by Git before it did anything: what was given (validation).
      {"a branch whose name is too long for the file system",
       [&] {
         // 300 characters exceed the 255 bytes that common file systems allow for one name. The
         // sentence shows only the first 60 and an ellipsis, so it stays readable.
         return app.call("create_branch",
                         {{"repoPath", clashing("long")}, {"name", std::string(300, 'b')}, {"startPoint", nullptr}});
       },
       ErrKind::Validation,
       "El nombre «" + std::string(60, 'b') +
           "…» es demasiado largo: el sistema de archivos no admite una referencia con ese nombre. Elige un nombre "
           "más corto.",
       "File name too long"},
      {"a fetch from a remote of the ext transport",
       [&] {
         const std::string at = clashing("ext");
         // The ext transport runs its address as a command, with "% " standing for a blank inside
         // an argument. If Git allowed it, touch would create the file "ran".
         git_out(at, {"remote", "add", "origin", "ext::sh -c touch% " + (dir / "ran")});
         auto answer = app.call("fetch_repository", {{"repoPath", at}});
         // Checked inside the row because an error answer alone does not prove that the program
         // never ran.
         EXPECT_FALSE(fs::exists(dir / "ran")) << "the transport ran its program";
         return answer;
       },
       ErrKind::Validation,
       "Git no permite el transporte «ext» que usa la dirección del remoto: podría ejecutar programas en este equipo. "
       "Cambia la dirección del remoto por una https, ssh o de una carpeta.",
       "fatal: transport 'ext' not allowed"},
      {"a fetch of several remotes, one at an address whose host Git blocks",
       [&] {
         const std::string at = cloned("strange");
         git_out(at, {"remote", "add", "extraño", "ssh://-oProxyCommand=touch%20ran/repo"});
         return app.call("fetch_repository", {{"repoPath", at}});
       },
       ErrKind::Validation,
       "Falló el Fetch de «extraño»; los demás remotos se obtuvieron.\n«extraño»: Git bloqueó la dirección del "
       "remoto: «-oProxyCommand=touch ran» no es un nombre de servidor válido. Corrige la dirección del remoto.",
       "«extraño»: fatal: strange hostname '-oProxyCommand=touch ran' blocked"},
      {"a fetch from an address whose path Git blocks",
       [&] {
         const std::string at = clashing("strange-path");
         // In the short host:path form the text after the colon is the path, and it is not
         // decoded: the sentence keeps %20 as it was typed.
         git_out(at, {"remote", "add", "origin", "localhost:-oProxyCommand=touch%20ran"});
         return app.call("fetch_repository", {{"repoPath", at}});
       },
       ErrKind::Validation,
       "Git bloqueó la dirección del remoto: «-oProxyCommand=touch%20ran» no es una ruta válida en el servidor. "
       "Corrige la dirección del remoto.",
       "fatal: strange pathname '-oProxyCommand=touch%20ran' blocked"},
      // Stopped on conflicts, as the unmerged entries Git left say (never its words): the sentence
      // names the commit Git named.
      {"a cherry-pick stopped on conflicts",
       [&] {
         const std::string at = clashing("pick-conflict");
         // main goes from "1" to "3" while choque goes from "1" to "2" on the same line, so the
         // pick cannot be merged.
         commit_files(at, {{"números.txt", "3\n"}}, "main cambia");
         const std::string pick = trimmed(git_out(at, {"rev-parse", "choque"}));
         // Asks Git for the abbreviation instead of cutting the hash at a fixed length, because
         // Git chooses the length itself and the sentence must match it.
         short_hash = trimmed(git_out(at, {"rev-parse", "--short", pick}));
         return app.call("cherry_pick_commit", {{"repoPath", at}, {"commitHash", pick}});
       },
       ErrKind::Conflict, [&] { return picked_conflict("aplicar"); }, "error: could not apply"},
      {"a revert stopped on conflicts",
       [&] {
         const std::string at = clashing("revert-conflict");
         // The helper leaves main at its first commit, so HEAD is the one that added números.txt.
         const std::string first = trimmed(git_out(at, {"rev-parse", "HEAD"}));
         // Reverting the first commit would delete números.txt, but this later commit has changed
         // it; deletion against change is the conflict.
         commit_files(at, {{"números.txt", "3\n"}}, "main cambia");
         short_hash = trimmed(git_out(at, {"rev-parse", "--short", first}));
         return app.call("revert_commit", {{"repoPath", at}, {"commitHash", first}, {"mainline", nullptr}});
       },
       ErrKind::Conflict, [&] { return picked_conflict("revertir"); }, "error: could not revert"},
  };
  // Within an iteration run must come before said: the conflict rows store the hash while running,
  // and their sentence is made from it afterwards.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto answer = row.run();
    // Stops at the first row that unexpectedly succeeds, printing its result, because the checks
    // below read an error that would not exist.
    ASSERT_FALSE(answer) << answer.value().dump();
    EXPECT_EQ(answer.err().kind, row.kind) << answer.error();
    EXPECT_EQ(answer.error(), row.sentence.said());
    EXPECT_NE(answer.err().detail.find(row.git_words), std::string::npos) << answer.err().detail;
    // Holds for all rows, not only the one with the coloured hook: the configuration forces colour
    // on, so an escape character could come from Git's own output too.
    EXPECT_EQ(answer.err().detail.find('\x1b'), std::string::npos) << answer.err().detail;
  }
}

}  // namespace
}  // namespace tw::git
