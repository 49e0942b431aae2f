/*
 * Checks the validators that stand between user input and git: repository folder, commit hash,
 * branch name, file path and pathspecs. Most tests walk tables of accepted and refused values and
 * compare the exact Spanish sentence of a refusal. Folders and branch names are tried against real
 * repositories, because git itself decides part of the answer; hashes and paths are judged from
 * their text alone.
 */
#include "git/validators.h"

#include <gtest/gtest.h>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

TEST(ResolveRepositoryRoot, AnswersTheTopLevelFolderOrASentence) {
  TempDir dir;
  init_repo(dir / "repo");
  write_file(dir / "repo/sub/deeper/f.txt", "x");
  write_file(dir / "file.txt", "x");
  std::filesystem::create_directories(dir / "plain");
  git_out(dir.path(), {"init", "-q", "--bare", "bare.git"});
  // Created and then removed, so the folder stands for a repository that was chosen earlier and
  // has since disappeared.
  init_repo(dir / "deleted");
  std::filesystem::remove_all(dir / "deleted");
  std::filesystem::create_directories(dir / "canción");
  init_repo(dir / "canción");

  struct Case {
    std::string folder;
    bool ok;
    std::string text;
  };
  // A folder inside the repository answers its top level. A file or an empty path counts as
  // unavailable, like a deleted folder, while a bare repository, having no working folder, gets
  // the same sentence as a plain folder.
  const Case cases[] = {
      {dir / "repo", true, dir / "repo"},
      {dir / "repo/sub/deeper", true, dir / "repo"},
      {dir / "canción", true, dir / "canción"},
      {dir / "deleted", false, "El repositorio seleccionado ya no está disponible."},
      {dir / "file.txt", false, "El repositorio seleccionado ya no está disponible."},
      {"", false, "El repositorio seleccionado ya no está disponible."},
      {dir / "plain", false, "La carpeta seleccionada no es un repositorio Git."},
      {dir / "bare.git", false, "La carpeta seleccionada no es un repositorio Git."},
  };
  for (const auto& c : cases) {
    auto root = resolve_repository_root(c.folder, system_git());
    // Stops the test on a mismatch, since the next line reads value() or error() according to what
    // was expected.
    ASSERT_EQ(root.ok(), c.ok) << c.folder;
    EXPECT_EQ(c.ok ? root.value() : root.error(), c.text) << c.folder;
  }
}

TEST(ValidateCommitHash, AcceptsSevenToSixtyFourHexDigits) {
  const std::string ok[] = {"abcdef1", "ABCDEF1", std::string(64, 'f'), std::string(40, '0')};
  // The bad lengths are 6 and 65, one outside each end of the range. The rest have a valid length
  // but hold a "g", a space, a leading dash or revision syntax.
  const std::string bad[] = {"abcdef", std::string(65, 'a'), "abcdefg", " abcdef1", "abcdef1 ", "-abcdef1", "HEAD~1aa"};
  for (const auto& hash : ok) EXPECT_TRUE(validate_commit_hash(hash)) << hash;
  for (const auto& hash : bad) {
    auto result = validate_commit_hash(hash);
    ASSERT_FALSE(result) << hash;
    EXPECT_EQ(result.error(), "La referencia del commit no es válida.");
  }
}

TEST(ValidateBranchName, OwnChecksFirstThenGitsRules) {
  TempDir dir;
  init_repo(dir.path());
  struct Case {
    std::string name, error;
  };
  // The order of the checks shows in the sentences: blank names, outer spaces and a leading dash
  // each get their own, though git would refuse them too. Names that pass those, such as "a..b" or
  // "x.lock", get the general sentence with the name in it.
  const Case cases[] = {
      {"feature/login", ""},
      {"canción", ""},
      {"", "Escribe un nombre para la rama."},
      {" \t", "Escribe un nombre para la rama."},
      {" main", "El nombre de la rama no puede comenzar ni terminar con espacios."},
      {"main ", "El nombre de la rama no puede comenzar ni terminar con espacios."},
      {"-f", "El nombre de la rama no puede comenzar con un guion."},
      {"a..b", "«a..b» no es un nombre de rama válido."},
      {"a b", "«a b» no es un nombre de rama válido."},
      {"x.lock", "«x.lock» no es un nombre de rama válido."},
  };
  for (const auto& c : cases) {
    auto result = validate_branch_name(dir.path(), c.name, system_git());
    EXPECT_EQ(result.ok(), c.error.empty()) << c.name;
    if (!result) {
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

TEST(ValidateBranchName, ShorthandsThatNameAnotherBranchAreRefused) {
  TempDir dir;
  init_repo(dir.path());
  commit_files(dir.path(), {{"a", "a"}}, "one");
  // Going to dev and back makes "@{-1}" mean dev and "@{-2}" mean main. Without this history the
  // shorthands would name nothing, and their refusal would not show that expansion to another
  // branch is caught.
  git_out(dir.path(), {"checkout", "-q", "-b", "dev"});
  git_out(dir.path(), {"checkout", "-q", "main"});
  for (const char* name : {"@{-1}", "@{-2}", "-"}) {
    auto result = validate_branch_name(dir.path(), name, system_git());
    EXPECT_FALSE(result) << name;
  }
  EXPECT_EQ(validate_branch_name(dir.path(), "@{-1}", system_git()).error(), "«@{-1}» no es un nombre de rama válido.");
  // The full name of the same branch is accepted, so it is the shorthand that is refused and not
  // the existing branch.
  EXPECT_TRUE(validate_branch_name(dir.path(), "dev", system_git()));
}

TEST(ValidateRelativePath, RefusesAnythingThatLeavesTheRepository) {
  // Two dots are refused only as a whole component, so "..a" and "a.." pass. A colon passes unless
  // it follows a single first letter, and pathspec signs such as "*" or ":!" are not refused here.
  const std::string valid[] = {"a.txt",    "src/a.c", "src\\a.c",    "./a.txt", ".hidden", "a/./b", "dir/",
                               "ab:c.txt", "d/c:x",   "canción.txt", "..a",     "a..",     "*.log", ":!x"};
  for (const auto& path : valid) EXPECT_TRUE(validate_relative_path(path)) << path;
  struct Case {
    std::string path, error;
  };
  const std::string not_relative = "La ruta del archivo debe ser relativa al repositorio.";
  // A backslash separates components just as a slash does, so "a\..\x" is caught. One letter and a
  // colon at the start count as a drive, which also refuses "a:b.txt". "a/../../x" climbs above
  // the root, and blank paths get a sentence of their own.
  const Case invalid[] = {
      {"", "El archivo seleccionado no tiene una ruta válida."},
      {"   ", "El archivo seleccionado no tiene una ruta válida."},
      {"../x", not_relative},
      {"a/../../x", not_relative},
      {"a\\..\\x", not_relative},
      {"..", not_relative},
      {"/etc/passwd", not_relative},
      {"\\a", not_relative},
      {"\\\\server\\share\\a", not_relative},
      {"C:x", not_relative},
      {"a:b.txt", not_relative},
      {"c:\\x", not_relative},
      {"C:/x", not_relative},
  };
  for (const auto& c : invalid) {
    auto result = validate_relative_path(c.path);
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error(), c.error) << c.path;
  }
}

TEST(CollectPathspecs, OneOrTwoPathsAfterValidation) {
  using List = std::vector<std::string>;
  EXPECT_EQ(collect_pathspecs("b.txt", std::nullopt).value(), List{"b.txt"});
  // An empty old path counts as none, and one equal to the new path is not repeated.
  EXPECT_EQ(collect_pathspecs("b.txt", std::string("")).value(), List{"b.txt"});
  EXPECT_EQ(collect_pathspecs("b.txt", std::string("b.txt")).value(), List{"b.txt"});
  // The result is sorted rather than kept in argument order: "b.txt" with the old "a.txt" gives a,
  // then b.
  EXPECT_EQ(collect_pathspecs("b.txt", std::string("a.txt")).value(), (List{"a.txt", "b.txt"}));
  // Either path can fail the whole call: here the old one is bad, below the new one, and each
  // gives the error of its own path.
  auto bad_old = collect_pathspecs("b.txt", std::string("../a.txt"));
  ASSERT_FALSE(bad_old);
  EXPECT_EQ(bad_old.error(), "La ruta del archivo debe ser relativa al repositorio.");
  auto bad_new = collect_pathspecs(" ", std::string("a.txt"));
  ASSERT_FALSE(bad_new);
  EXPECT_EQ(bad_new.error(), "El archivo seleccionado no tiene una ruta válida.");
}

}  // namespace
}  // namespace tw::git
