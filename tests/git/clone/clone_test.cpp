// clone_repository on real repositories: a local bare repository as origin, file:// URLs for
// shallow clones, the checks of the URL, the folder name and the target, all before Git runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "../git_test_support.h"
#include "app/dispatcher.h"
#include "app/headless_app.h"
#include "core/json.h"

namespace tw::git {
namespace {

using namespace gittest;

class Clone : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string work = dir / "trabajo";
    init_repo(work);
    first = commit_files(work, {{"raiz.txt", "uno\n"}, {"sub/dentro.txt", "uno\n"}}, "primero");
    second = commit_files(work, {{"raiz.txt", "dos\n"}}, "segundo");
    git_out(dir.path(), {"clone", "-q", "--bare", work, origin});
    fs::create_directory(dest);
  }

  Result<Json> clone(const std::string& url, const std::string& destination, const std::string& name,
                     bool shallow = false, bool sparse = false) {
    return app.call("clone_repository", {{"url", url},
                                         {"destination", destination},
                                         {"repositoryName", name},
                                         {"shallow", shallow},
                                         {"sparse", sparse}});
  }

  TempDir dir;
  std::string origin = dir / "origen.git";
  std::string dest = dir / "destino";
  std::string first, second;
  HeadlessApp app;
};

TEST_F(Clone, ClonesIntoANewFolderAndAnswersItsRoot) {
  auto root = clone("  " + origin + "\t", dest, "  copia  ");
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(root.value(), dest + "/copia");
  EXPECT_EQ(head(dest + "/copia"), second);
  EXPECT_EQ(read_file(dest + "/copia/sub/dentro.txt"), "uno\n");
  EXPECT_EQ(trimmed(git_out(dest + "/copia", {"remote", "get-url", "origin"})), origin);
  // A name with inner spaces and a non-ASCII letter is one folder.
  auto spaced = clone(origin, dest + "/", "mi canción");
  ASSERT_TRUE(spaced) << spaced.error();
  EXPECT_EQ(spaced.value(), dest + "/mi canción");
}

TEST_F(Clone, ShallowAndSparseClonesFromAFileUrl) {
  auto root = clone("file://" + origin, dest, "ligero", true, true);
  ASSERT_TRUE(root) << root.error();
  const std::string repo = root.value();
  EXPECT_EQ(trimmed(git_out(repo, {"rev-list", "--count", "HEAD"})), "1");
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "--is-shallow-repository"})), "true");
  EXPECT_EQ(trimmed(git_out(repo, {"config", "core.sparseCheckout"})), "true");
  EXPECT_TRUE(fs::exists(repo + "/raiz.txt"));
  EXPECT_FALSE(fs::exists(repo + "/sub"));

  auto full = clone("file://" + origin, dest, "completo");
  ASSERT_TRUE(full) << full.error();
  const std::string complete = full.value();
  EXPECT_EQ(trimmed(git_out(complete, {"rev-list", "--count", "HEAD"})), "2");
  EXPECT_TRUE(fs::exists(complete + "/sub/dentro.txt"));
}

TEST_F(Clone, TargetRulesRefuseBeforeGitRunsAndCreateNothing) {
  write_file(dest + "/archivo", "mío\n");
  write_file(dest + "/ocupada/.oculto", "mío\n");
  fs::create_directory(dest + "/vacia");
  struct Case {
    std::string destination;
    std::string name;
    std::string error;
  };
  const Case cases[] = {
      {dest, "archivo", "La ruta destino ya existe y no es una carpeta."},
      {dest, "ocupada", "La carpeta destino debe estar nueva o vacía para no sobrescribir archivos."},
      {dest + "/falta", "copia", "La carpeta elegida no existe o no es un directorio."},
      {dest + "/archivo", "copia", "La carpeta elegida no existe o no es un directorio."},
      {dest + " ", "copia", "La carpeta elegida no existe o no es un directorio."},  // used as given
      {"", "copia", "Elige la carpeta donde quieres guardar el repositorio."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination + " " + c.name);
    auto answer = clone(origin, c.destination, c.name);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.error);
  }
  EXPECT_EQ(read_file(dest + "/archivo"), "mío\n");
  EXPECT_EQ(read_file(dest + "/ocupada/.oculto"), "mío\n");
  EXPECT_FALSE(fs::exists(dest + "/falta"));
  EXPECT_FALSE(fs::exists(dest + " "));
  EXPECT_FALSE(fs::exists(dest + "/ocupada/.git"));

  // An empty folder is taken and cloned into.
  auto root = clone(origin, dest, "vacia");
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(head(dest + "/vacia"), second);
}

TEST_F(Clone, FolderNamesAreCheckedBeforeTheTarget) {
  const std::string invalid = "El nombre del repositorio no es válido para una carpeta local.";
  const std::string long_name(100, 'a');
  for (const std::string& name :
       {std::string(""), std::string("   "), std::string("."), std::string(".."), long_name + "b", std::string("x."),
        std::string("a:b"), std::string("a/b"), std::string("a\\b"), std::string("a|b"), std::string("a?b"),
        std::string("a*b"), std::string("a<b>"), std::string("a\"b"), std::string("a\tb"),
        std::string("a\x7f"
                    "b"),
        std::string("a\u0085b"), std::string("a\u009fb")}) {
    SCOPED_TRACE(name);
    auto answer = clone(origin, dest + "/falta", name);  // the target would be refused too
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), invalid);
  }
  EXPECT_TRUE(fs::is_empty(dest));
  // 100 bytes pass; a two-byte letter counts twice.
  auto longest = clone(origin, dest, long_name);
  ASSERT_TRUE(longest) << longest.error();
  auto accented = clone(origin, dest, std::string(96, 'a') + "ñá");
  ASSERT_TRUE(accented) << accented.error();
  EXPECT_FALSE(clone(origin, dest, std::string(97, 'a') + "ñá"));
}

// Nothing shaped like an option reaches Git as one, and a URL whose host part another parser
// could read differently is refused: nothing runs, nothing is created.
TEST_F(Clone, UrlsAreCheckedAndHandedToGitExactlyAsChecked) {
  const std::string marker = dir / "ejecutado";
  struct Case {
    std::string url;
    std::string error;
  };
  const std::string empty = "Escribe la URL o ruta del repositorio que quieres clonar.";
  const std::string dash = "La URL del repositorio no puede comenzar con un guion.";
  const std::string invalid = "La URL del repositorio no es válida.";
  const Case cases[] = {
      {"", empty},
      {" \n ", empty},
      {"--upload-pack=touch " + marker, dash},
      {"  --upload-pack=touch " + marker + " " + origin, dash},
      {"-c", dash},
      {"-c core.sshCommand=touch " + marker, dash},
      {"-", dash},
      {"https://ejemplo.test/a\nb.git", invalid},
      {"https://ejemplo.test/a\x01"
       "b.git",
       invalid},
      {"https://ejemplo.test/a\x7f"
       "b.git",
       invalid},
      {"https://ejemplo.test\\@otro.test/r.git", invalid},
      {"https://usuario@ejemplo.test@otro.test/r.git", invalid},
      {"usuario@ejemplo.test@otro.test:r.git", invalid},
      {"C:\\repos\\r", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto answer = clone(c.url, dest, "copia");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.error);
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(fs::is_empty(dest));

  // One "@" (a user name) and "@" after the host part are Git's to judge, not ours.
  auto with_user = clone("ssh://usuario@127.0.0.1:1/r@x.git", dest, "remota");
  ASSERT_FALSE(with_user);
  EXPECT_NE(with_user.error(), invalid);
  EXPECT_FALSE(fs::exists(dest + "/remota"));
  // Trimmed first: a final line break is only white space.
  auto trailing_break = clone("file://" + origin + "\n", dest, "copia");
  ASSERT_TRUE(trailing_break) << trailing_break.error();
}

TEST_F(Clone, GitsOwnFailureTextArrivesUnchangedAndLeavesNoFolder) {
  auto answer = clone(dir / "no-existe.git", dest, "copia");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No hay ningún repositorio en «" + (dir / "no-existe.git") + "», o no tienes acceso a él.");
  // Git's own text arrives unchanged as the sentence's detail.
  EXPECT_NE(answer.err().detail.find("does not exist"), std::string::npos) << answer.err().detail;
  EXPECT_FALSE(fs::exists(dest + "/copia"));
}

// "~/" is the home folder, in the destination and in a local source, and the row runs on the blocking pool so a clone
// never holds the main thread.
TEST_F(Clone, AHomeRelativeDestinationIsExpandedAndTheCommandRunsOffTheMainThread) {
  const char* old = ::getenv("HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("HOME", dest.c_str(), 1);
  auto root = clone(origin, "~/", "en-casa");
  auto nested = clone(origin, "~/sub/..", "tambien");
  auto from_home = clone("~/../origen.git", dest, "desde-casa");  // a source typed from the home folder
  if (saved)
    ::setenv("HOME", saved->c_str(), 1);
  else
    ::unsetenv("HOME");
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(root.value(), dest + "/en-casa");
  EXPECT_FALSE(nested);  // "~/sub" does not exist, so neither does "~/sub/.."
  EXPECT_EQ(nested.error(), "La carpeta elegida no existe o no es un directorio.");
  ASSERT_TRUE(from_home) << from_home.error();
  EXPECT_EQ(head(dest + "/desde-casa"), second);

  const CommandDef* row = select_command("clone_repository");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->mode, Mode::AsyncPool);
}

// A clone never lands among another repository's Git files: its ".git" folder (also through
// a link or "~/"), a bare repository, a linked worktree's administrative folder. A folder of
// a work tree is fine: the clone is a nested repository there.
TEST_F(Clone, ADestinationInsideAGitFolderIsRefusedAndCreatesNothing) {
  const std::string work = dir / "trabajo";
  git_out(work, {"worktree", "add", "-q", "--detach", dir / "ligado", first});
  fs::create_directory_symlink(work + "/.git", dir / "enlace");
  const char* old = ::getenv("HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("HOME", work.c_str(), 1);
  const std::string refusal =
      "La carpeta destino está dentro de la carpeta de Git de un repositorio. Elige otra carpeta.";
  const std::string destinations[] = {
      work + "/.git", work + "/.git/", work + "/.git/refs", work + "/.git/worktrees/ligado", dir / "enlace",
      "~/.git",       origin,          origin + "/refs",
  };
  const std::string before = git_out(work, {"for-each-ref"}) + git_out(origin, {"for-each-ref"});
  std::vector<std::string> errors;
  for (const std::string& destination : destinations) {
    auto answer = clone(origin, destination, "copia");
    errors.push_back(answer ? "cloned into " + destination : answer.error());
  }
  if (saved)
    ::setenv("HOME", saved->c_str(), 1);
  else
    ::unsetenv("HOME");
  for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i], refusal) << destinations[i];
  EXPECT_FALSE(fs::exists(work + "/.git/copia"));
  EXPECT_FALSE(fs::exists(origin + "/copia"));
  EXPECT_EQ(git_out(work, {"for-each-ref"}) + git_out(origin, {"for-each-ref"}), before);

  fs::create_directory(work + "/sub");
  auto nested = clone(origin, work + "/sub", "anidado");
  ASSERT_TRUE(nested) << nested.error();
  EXPECT_EQ(head(work + "/sub/anidado"), second);
}

// A relative destination is taken from the working folder of the process that runs the
// command, never handed to Git relative to another folder.
TEST_F(Clone, ARelativeDestinationIsMadeAbsoluteFromTheWorkingFolder) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const Json args = {{"url", origin},
                     {"destination", "destino"},
                     {"repositoryName", "relativa"},
                     {"shallow", false},
                     {"sparse", false}};
  auto run =
      run_program(dir.path(), std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke", {"clone_repository", args.dump()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Json::parse(run.out), (Json{{"ok", dest + "/relativa"}}));
  EXPECT_EQ(head(dest + "/relativa"), second);
}

}  // namespace
}  // namespace tw::git
