// Creating a local repository through init_repository: real git, real folders.
#include "workspace/repository_creation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "app/headless_app.h"
#include "git/runner.h"
#include "workspace/file_templates.h"
#include "workspace_test_support.h"

namespace tw::workspace {
namespace {

using namespace tw::wstest;
using wstest::git;

// Runs init_repository with real folders and then asks the disk and git what came of it. Tests of
// the command start from the arguments built here, which ask for no optional file, change the
// fields they are about and send them through the fixture's create. Refusals are compared by their
// exact message, together with a check that nothing was left behind or changed. Failures halfway
// are brought about by SmallFiles, which alters limits of the whole process and so must end before
// a test goes on to an attempt that should succeed.
Json request(const std::string& destination) {
  return Json{{"destination", destination}, {"repositoryName", "Demo"},     {"initialBranchName", "main"},
              {"includeReadme", false},     {"gitignoreTemplate", nullptr}, {"licenseTemplate", nullptr},
              {"licenseYear", 2024},        {"copyrightHolder", nullptr}};
}

// While it lives, files this process writes may grow to 4 KiB only (a larger write fails
// with "File too large" instead of a signal), and git init copies no sample hooks.
class SmallFiles {
 public:
  // The git processes started meanwhile inherit the environment, the ignored signal and the limit,
  // so git init is bound by the 4 KiB as well. With the empty template folder it has no sample
  // hooks to copy that could exceed them.
  explicit SmallFiles(const std::string& empty_templates) {
    fs::create_directory(empty_templates);
    ::setenv("GIT_TEMPLATE_DIR", empty_templates.c_str(), 1);
    // Must precede the lower limit: the default action of SIGXFSZ ends the process.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_limit_);
    // Starts from the old values so that only the soft limit drops. The hard limit stays, which
    // lets the destructor raise the soft one again without privileges.
    rlimit small = old_limit_;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  // The limit goes back up before the signal gets its old handler, so no write can meet the small
  // limit with the default action in force.
  ~SmallFiles() {
    ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    ::signal(SIGXFSZ, old_handler_);
    ::unsetenv("GIT_TEMPLATE_DIR");
  }
  // A copy would restore the limit and the handler a second time, at a moment of its own.
  SmallFiles(const SmallFiles&) = delete;
  SmallFiles& operator=(const SmallFiles&) = delete;

 private:
  rlimit old_limit_{};
  sighandler_t old_handler_ = SIG_DFL;
};

// Each test gets its own folder and application. `dir` is declared first, so it is destroyed last,
// after the application.
class RepositoryCreation : public ::testing::Test {
 protected:
  TempDir dir;
  HeadlessApp app;
  Result<Json> create(const Json& args) { return app.call("init_repository", args); }
};

TEST_F(RepositoryCreation, CreatesTheFolderRepositoryAndChosenFilesUntracked) {
  // None of the three folders exists yet; the call has to make the parents too.
  Json args = request(dir / "a/b/nuevo");
  args["repositoryName"] = "  Mi proyecto  ";
  args["initialBranchName"] = "  trunk ";
  args["includeReadme"] = true;
  args["gitignoreTemplate"] = "rust";
  args["licenseTemplate"] = "mit";
  args["copyrightHolder"] = "Ana";
  auto root = create(args);
  ASSERT_TRUE(root) << root.error();
  // The answer is the resolved path, so the expected one is resolved too, in case the temporary
  // folder is reached through a link.
  EXPECT_EQ(root.value(), fs::canonical(dir / "a/b/nuevo").string());
  const std::string repo = root.value();
  EXPECT_EQ(entries_of(repo), (std::vector<std::string>{".git", ".gitignore", "LICENSE", "README.md"}));
  EXPECT_EQ(read_file(repo + "/README.md"), "# Mi proyecto\n\n");
  EXPECT_EQ(read_file(repo + "/.gitignore"), gitignore_template("rust").value());
  EXPECT_EQ(read_file(repo + "/LICENSE"), license_template("mit", 2024, std::string("Ana")).value());
  // symbolic-ref also answers while the branch has no commit yet, which is the state right after
  // creation.
  EXPECT_EQ(git(repo, {"symbolic-ref", "HEAD"}), "refs/heads/trunk");
  EXPECT_EQ(git(repo, {"status", "--porcelain"}), "?? .gitignore\n?? LICENSE\n?? README.md");
}

TEST_F(RepositoryCreation, WithoutOptionsOnlyTheRepositoryFolderIsThereAndAnEmptyFolderIsReused) {
  fs::create_directory(dir / "empty");
  Json args = request(dir / "empty");
  args["licenseYear"] = 0;  // the year matters only with a licence
  auto root = create(args);
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(entries_of(dir / "empty"), std::vector<std::string>{".git"});
}

// Rows with two mistakes fix the order of the checks, since the earlier one's message must win:
// repository name, blank branch, leading dash, destination, .gitignore key, licence, and last the
// other branch name rules.
TEST_F(RepositoryCreation, RefusalsComeInOrderAndLeaveNothingBehind) {
  struct Case {
    std::function<void(Json&)> edit;
    std::string error;
  };
  const Case cases[] = {
      {[](Json& a) {
         a["repositoryName"] = " \t";
         a["initialBranchName"] = "";
       },
       "Escribe un nombre para el repositorio."},
      {[](Json& a) {
         // U+3000 is the ideographic space: blanks outside ASCII count as blank too.
         a["initialBranchName"] = "\u3000";
         a["destination"] = "";
       },
       "Escribe un nombre para la rama inicial."},
      {[](Json& a) {
         // The message quotes the trimmed name. A leading dash is refused before the destination
         // is looked at, unlike "a..b" below, which has to wait until after the licence.
         a["initialBranchName"] = " -x";
         a["destination"] = "";
       },
       "«-x» no es un nombre de rama válido."},
      {[](Json& a) {
         a["destination"] = "  ";
         a["gitignoreTemplate"] = "nope";
       },
       "Elige una carpeta para crear el repositorio."},
      {[](Json& a) {
         // An empty key is not the same as null: null asks for no file, "" is a key that does not
         // exist.
         a["gitignoreTemplate"] = "";
         a["licenseTemplate"] = "nope";
       },
       "La plantilla de .gitignore seleccionada no es compatible."},
      {[](Json& a) {
         a["licenseTemplate"] = "mit";
         a["licenseYear"] = 0;
         a["initialBranchName"] = "a..b";
       },
       "El año de la licencia no es válido."},
      {[](Json& a) { a["licenseTemplate"] = ""; }, "La licencia seleccionada no es compatible."},
      {[](Json& a) { a["initialBranchName"] = "a..b"; }, "«a..b» no es un nombre de rama válido."},
      {[](Json& a) { a["initialBranchName"] = "topic.lock"; }, "«topic.lock» no es un nombre de rama válido."},
      {[](Json& a) { a["initialBranchName"] = "a b"; }, "«a b» no es un nombre de rama válido."},
      {[](Json& a) { a["initialBranchName"] = "@{-1}"; }, "«@{-1}» no es un nombre de rama válido."},
  };
  for (const Case& c : cases) {
    Json args = request(dir / "x/target");
    c.edit(args);
    auto answer = create(args);
    ASSERT_FALSE(answer) << c.error;
    EXPECT_EQ(answer.error(), c.error);
    // Not even the parent "x" may have been made.
    EXPECT_TRUE(entries_of(dir.path()).empty()) << c.error;
  }
}

TEST_F(RepositoryCreation, ArgumentErrorsComeFromTheDispatcherBeforeAnythingIsCreated) {
  // No licence is chosen, so the year itself would not matter; it is refused as an argument for
  // being too large, negative, fractional or absent. The null Json stands for leaving the key out.
  for (Json year : {Json(70000), Json(-1), Json(2024.5), Json()}) {
    Json args = request(dir / "target");
    if (year.is_null())
      args.erase("licenseYear");
    else
      args["licenseYear"] = year;
    auto answer = create(args);
    ASSERT_FALSE(answer) << year.dump();
    // rfind with position 0 matches only at the start; the rest of the message is left open.
    EXPECT_EQ(answer.error().rfind("invalid args `licenseYear` for command `init_repository`", 0), 0u)
        << answer.error();
  }
  EXPECT_TRUE(entries_of(dir.path()).empty());
}

TEST_F(RepositoryCreation, ExistingDestinationsThatCannotBeUsedAreRefusedUntouched) {
  write_file(dir / "file", "x");
  // A hidden entry alone is enough for the folder not to count as empty.
  write_file(dir / "hidden/.keep", "");
  struct Case {
    std::string destination;
    std::string error;
  };
  const Case cases[] = {
      {dir / "file", "La ruta elegida ya existe y no es una carpeta."},
      {dir / "hidden", "La carpeta destino debe estar vacía para crear un repositorio nuevo."},
      {dir / "file/child", "No se pudo crear la carpeta destino: Not a directory"},
  };
  for (const Case& c : cases) {
    auto answer = create(request(c.destination));
    ASSERT_FALSE(answer) << c.destination;
    EXPECT_EQ(answer.error(), c.error);
  }
  EXPECT_EQ(entries_of(dir.path()), (std::vector<std::string>{"file", "hidden"}));
  EXPECT_EQ(entries_of(dir / "hidden"), std::vector<std::string>{".keep"});
  EXPECT_EQ(read_file(dir / "file"), "x");
}

TEST_F(RepositoryCreation, TheBranchCheckIgnoresTheRepositoryTheProcessRunsIn) {
  // Inside a repository with a previous branch, "@{-1}" would name that branch.
  const std::string outer = dir / "outer";
  fs::create_directory(outer);
  git(outer, {"init", "-q", "-b", "main"});
  git(outer, {"commit", "-q", "--allow-empty", "-m", "c"});
  // Going to "other" and back to "main" makes "other" the previous branch, the one "@{-1}" stands
  // for here.
  git(outer, {"checkout", "-q", "-b", "other"});
  git(outer, {"checkout", "-q", "main"});
  const auto cwd = fs::current_path();
  fs::current_path(outer);
  Status checked = check_new_branch_name("@{-1}", git::system_git());
  // The working directory belongs to the whole process, so it is restored before the first ASSERT,
  // which would leave the test at once on failure.
  fs::current_path(cwd);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "«@{-1}» no es un nombre de rama válido.");
  EXPECT_TRUE(check_new_branch_name("feature/inicio", git::system_git()));
}

TEST_F(RepositoryCreation, AFailureAfterTheFolderWasMadeRemovesWhatThisCallCreated) {
  // Held in an optional so that the limit can be lifted in the middle of the test.
  std::optional<SmallFiles> small_files(std::in_place, dir / "no-templates");

  Json args = request(dir / "made/deeper");
  args["includeReadme"] = true;
  // The Apache text is over 10,000 bytes and cannot fit in 4096, while the README does: the
  // failure comes with the folder already made.
  args["licenseTemplate"] = "apache-2.0";
  auto answer = create(args);
  fs::create_directory(dir / "reused");
  args["destination"] = dir / "reused";
  auto reused = create(args);

  small_files.reset();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No se pudo crear LICENSE: File too large");
  // "made" did not exist before either, so it has to go along with "deeper".
  EXPECT_FALSE(fs::exists(dir / "made"));
  ASSERT_FALSE(reused);
  EXPECT_EQ(reused.error(), "No se pudo crear LICENSE: File too large");
  EXPECT_TRUE(entries_of(dir / "reused").empty());  // the chosen empty folder stays, empty again
  // So a second attempt can succeed.
  args["licenseTemplate"] = "mit";
  // The destination is still "reused", which is accepted only because the cleanup left it empty.
  EXPECT_TRUE(create(args));
}

// Every regular file below `folder` with its contents, to show nothing was changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // Hidden entries are visited too, so git's own files under .git are compared as well. Empty
  // folders leave no trace in the map.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = read_file(e.path());
  return files;
}

// "repo/nuevo/.." is the repository itself. Were it taken for a folder made by this call, the
// cleanup after a failure would delete the user's work.
TEST_F(RepositoryCreation, ADestinationThatLeadsBackIntoAnExistingRepositoryRemovesNothing) {
  const std::string repo = dir / "repo";
  fs::create_directory(repo);
  git(repo, {"init", "-q", "-b", "main"});
  write_file(repo + "/README.md", "# mine\n");
  write_file(repo + "/src/main.c", "int main;\n");
  git(repo, {"add", "."});
  git(repo, {"commit", "-q", "-m", "first"});
  // The edit is neither staged nor committed, so git could not bring it back if it were lost.
  write_file(repo + "/src/main.c", "int main; /* unsaved edit */\n");
  const auto before = snapshot(repo);
  const std::string head = git(repo, {"rev-parse", "HEAD"});

  // Each added "/../nuevo" leads back to the same place, so the path still resolves to repo/nuevo
  // however long it grows.
  std::string winding = repo + "/nuevo";
  while (winding.size() < 5000) winding += "/../nuevo";  // longer than PATH_MAX until resolved
  // Longer than the 255 bytes that common Linux file systems allow for one name.
  const std::string long_name(300, 'x');
  struct Case {
    std::string destination;
    std::string error;
  };
  // The first four rows and the last lead to the repository itself, which is not empty. The two
  // with the long name fail while folders are being made.
  const Case cases[] = {
      {repo + "/nuevo/..", "La carpeta destino debe estar vacía para crear un repositorio nuevo."},
      {repo + "/nuevo/../", "La carpeta destino debe estar vacía para crear un repositorio nuevo."},
      {repo + "/./src/../nuevo/..", "La carpeta destino debe estar vacía para crear un repositorio nuevo."},
      {winding + "/..", "La carpeta destino debe estar vacía para crear un repositorio nuevo."},
      {repo + "/nuevo/" + long_name, "No se pudo crear la carpeta destino: File name too long"},
      {repo + "/nuevo/../" + long_name, "No se pudo crear la carpeta destino: File name too long"},
      {repo + "/README.md/..", "La carpeta destino debe estar vacía para crear un repositorio nuevo."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.substr(0, 200));
    Json args = request(c.destination);
    // Asks for files that would show up if the call went ahead: README.md would be overwritten and
    // .gitignore would be new.
    args["includeReadme"] = true;
    args["gitignoreTemplate"] = "rust";
    auto answer = create(args);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.error);
    EXPECT_EQ(snapshot(repo), before);
    // Checked apart because the snapshot does not show an empty folder left behind.
    EXPECT_FALSE(fs::exists(repo + "/nuevo"));
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), head);
    // The blank first column means nothing was staged; the M is the unsaved edit, still there.
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), " M src/main.c");
  }
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"repo"});
}

TEST_F(RepositoryCreation, ADestinationWithDotPartsIsCreatedWhereItResolves) {
  fs::create_directory(dir / "base");
  // "x" is undone by the ".." after it and must not be created on the way.
  auto root = create(request(dir / "base/./x/../nuevo/"));
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(root.value(), fs::canonical(dir / "base/nuevo").string());
  EXPECT_EQ(entries_of(dir / "base"), std::vector<std::string>{"nuevo"});
}

TEST_F(RepositoryCreation, ACleanupRemovesOnlyTheFoldersThisCallMadeAndOnlyWhileEmpty) {
  write_file(dir / "kept/own.txt", "mine");
  std::optional<SmallFiles> small_files(std::in_place, dir / "no-templates");
  // Resolves to kept/new/deeper. "new" and "deeper" are made by this call and must go again;
  // "kept" was there before and holds a file.
  Json args = request(dir / "kept/a/../new/deeper");
  args["includeReadme"] = true;
  args["licenseTemplate"] = "apache-2.0";
  auto answer = create(args);
  small_files.reset();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No se pudo crear LICENSE: File too large");
  // Neither "a", which the path only passes through, nor "new" is left.
  EXPECT_EQ(entries_of(dir / "kept"), std::vector<std::string>{"own.txt"});
  EXPECT_EQ(read_file(dir / "kept/own.txt"), "mine");
}

}  // namespace
}  // namespace tw::workspace
