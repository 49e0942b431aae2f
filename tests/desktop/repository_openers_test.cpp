// Opening a repository in an editor, its folder, and its files: every path is checked before
// a launch, and the launch gets the checked, canonical path.
#include "desktop/repository_openers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../support/eventually.h"
#include "desktop_test_support.h"

namespace tw::desktop {
namespace {

namespace fs = std::filesystem;
using desktoptest::write_script;

// What the recording launcher was asked to do, in order.
std::vector<std::string>& launches() {
  // A function-local static lets the launcher's captureless lambdas reach the list. It outlives
  // each test, so the fixture's constructor clears it.
  static std::vector<std::string> list;
  return list;
}

const Launcher& recording_launcher() {
  // The callbacks stand in the order open a path, start a program with a path, reveal a path. Each
  // one records a different first word and succeeds, so a test sees which road was chosen and with
  // which exact path.
  static const Launcher launcher{
      [](const std::string& path) {
        launches().push_back("open " + path);
        return ok_status();
      },
      [](const std::string& program, const std::string& path) {
        launches().push_back("start " + program + " " + path);
        return ok_status();
      },
      [](const std::string& path) {
        launches().push_back("reveal " + path);
        return ok_status();
      },
  };
  return launcher;
}

const Launcher& failing_launcher() {
  // Each callback fails with its own text, so the end of an error message tells which of the three
  // was called.
  static const Launcher launcher{
      [](const std::string&) { return Status(Err("sin aplicación")); },
      [](const std::string&, const std::string&) { return Status(Err("permiso denegado")); },
      [](const std::string&) { return Status(Err("sin gestor")); },
  };
  return launcher;
}

class Openers : public ::testing::Test {
 protected:
  // Builds one example of each kind of path: a plain file, a committed file missing from disk, a
  // folder link and a file link that lead out of the repository, and a pipe, which exists but is
  // not a regular file.
  Openers() {
    launches().clear();
    gittest::init_repo(repo);
    gittest::commit_files(repo, {{"docs/notes.txt", "notas\n"}, {"gone.txt", "x\n"}}, "inicio");
    fs::remove(repo + "/gone.txt");
    gittest::write_file(dir / "outside.txt", "fuera\n");
    fs::create_directory_symlink(dir.path(), repo + "/escape");
    fs::create_symlink(dir / "outside.txt", repo + "/escape-file.txt");
    write_script(dir / "tools/editor", "");
    ::mkfifo((repo + "/docs/pipe").c_str(), 0600);
    // Launches are compared as text with canonical paths, and the temporary folder may itself lie
    // behind a link.
    root = fs::canonical(repo).string();
  }
  // Turns success into "ok", so one comparison covers both outcomes and a failure prints the
  // message.
  std::string error_of(const Status& status) { return status ? std::string("ok") : status.error(); }
  // `repo` is built from `dir`, so `dir` must stay declared before it.
  gittest::TempDir dir;
  std::string repo = dir / "repo";
  std::string root;
};

TEST_F(Openers, FilePathsOutsideTheRepositoryAreRefusedBeforeAnyLaunch) {
  const std::string not_relative = "La ruta del archivo debe ser relativa al repositorio.";
  const std::string outside = "La ruta del archivo está fuera del repositorio.";
  // Paths with "..", absolute ones and those with a drive letter are refused by their form, even
  // "C:x.txt", which Linux would take as a plain name. The "escape" paths look harmless and are
  // caught only once their links are followed. "docs" and "docs/pipe" are refused only for
  // opening; the next test shows both in their folder.
  const struct {
    std::string path;
    bool show;
    std::string message;
  } cases[] = {
      {"../outside.txt", false, not_relative},
      {"docs/../../outside.txt", true, not_relative},
      {dir / "outside.txt", false, not_relative},
      {"/etc/passwd", true, not_relative},
      {"C:x.txt", false, not_relative},
      {"  ", false, "El archivo seleccionado no tiene una ruta válida."},
      {"escape/outside.txt", false, outside},
      {"escape/outside.txt", true, outside},
      {"escape-file.txt", false, outside},
      {"escape", true, outside},
      {".", false, "La ruta seleccionada no corresponde a un archivo local."},
      {"docs", false, "La ruta seleccionada no corresponde a un archivo local."},
      {"docs/pipe", false, "La ruta seleccionada no corresponde a un archivo local."},
      {"gone.txt", false,
       "El archivo no existe en tu copia local. Puedes consultar su versión histórica con Abrir diff."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of(open_repository_file(root, c.path, c.show, recording_launcher())), c.message) << c.path;
  // The list is not cleared inside the loop, so this one check covers all the cases.
  EXPECT_TRUE(launches().empty());
}

TEST_F(Openers, FilesOpenOrAreShownInTheirFolder) {
  // With `show`, a folder is opened itself, while anything else that exists is revealed inside its
  // folder, even the pipe, since revealing does not read it. For "docs/old/deleted.txt" neither
  // the file nor "docs/old" exists, so the search climbs to "docs".
  const struct {
    std::string path;
    bool show;
    std::string launch;
  } cases[] = {
      {"docs/notes.txt", false, "open " + root + "/docs/notes.txt"},
      {"docs/notes.txt", true, "reveal " + root + "/docs/notes.txt"},
      {"docs", true, "open " + root + "/docs"},
      {".", true, "open " + root},
      // A file deleted from the work tree is shown as its nearest folder that still exists.
      {"gone.txt", true, "open " + root},
      {"docs/old/deleted.txt", true, "open " + root + "/docs"},
      {"docs/pipe", true, "reveal " + root + "/docs/pipe"},
  };
  for (const auto& c : cases) {
    // Clearing on each pass makes the comparison below demand exactly one launch for the case.
    launches().clear();
    EXPECT_EQ(error_of(open_repository_file(root, c.path, c.show, recording_launcher())), "ok") << c.path;
    EXPECT_EQ(launches(), std::vector<std::string>{c.launch}) << c.path;
  }
  // The launcher's own reason follows a fixed beginning, so the user learns both what failed and
  // why.
  EXPECT_EQ(error_of(open_repository_file(root, "docs/notes.txt", false, failing_launcher())),
            "No se pudo abrir la ubicación local: sin aplicación");
}

TEST_F(Openers, TheEditorMustBeAnAbsolutePathToAnExecutableRegularFile) {
  gittest::write_file(dir / "tools/notes.txt", "no soy un programa\n");
  // The first three fail on form alone, even "tools/editor", which names a real script under
  // `dir`. A folder and a text file without execute permission exist but cannot serve as an
  // editor. For a missing file the system's own error text is added at the end.
  const struct {
    std::string editor;
    std::string message;
  } cases[] = {
      {"editor", "Selecciona una ruta absoluta al IDE."},
      {"tools/editor", "Selecciona una ruta absoluta al IDE."},
      {"", "Selecciona una ruta absoluta al IDE."},
      {dir / "tools", "La ruta seleccionada no es un ejecutable de IDE válido."},
      {dir / "tools/notes.txt", "La ruta seleccionada no es un ejecutable de IDE válido."},
      {dir / "tools/uninstalled", "El IDE seleccionado ya no está disponible: No such file or directory"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of(open_repository_in_editor(root, c.editor, git::system_git(), recording_launcher())), c.message)
        << c.editor;
  EXPECT_TRUE(launches().empty());

  // Spaces and line breaks around the path are dropped before the checks: the launch below gets
  // the bare path of the script.
  EXPECT_EQ(error_of(open_repository_in_editor(root, "  " + (dir / "tools/editor") + "\n", git::system_git(),
                                               recording_launcher())),
            "ok");
  EXPECT_EQ(launches(), std::vector<std::string>{"start " + (dir / "tools/editor") + " " + root});
  EXPECT_EQ(error_of(open_repository_in_editor(root, dir / "tools/editor", git::system_git(), failing_launcher())),
            "No se pudo iniciar el IDE seleccionado: permiso denegado");
}

TEST_F(Openers, TheRepositoryFolderOpensByItsCanonicalPath) {
  // The repository is reached through a link, yet the recorded launch must hold `root`, never the
  // link's path.
  fs::create_directory_symlink(repo, dir / "link-to-repo");
  EXPECT_EQ(error_of(open_repository_folder(dir / "link-to-repo", git::system_git(), recording_launcher())), "ok");
  EXPECT_EQ(launches(), std::vector<std::string>{"open " + root});
  EXPECT_EQ(error_of(open_repository_folder(root, git::system_git(), failing_launcher())),
            "No se pudo abrir la carpeta del repositorio: sin aplicación");
}

TEST(OpenWithProgram, StartsTheEditorWithTheFolderAsItsOnlyArgument) {
  gittest::TempDir dir;
  const std::string record = dir / "args.txt";
  // The script writes its argument count and arguments to a .tmp file and renames it only when
  // complete. The test waits for `record` to exist, so it can never read a half-written file.
  write_script(dir / "editor",
               "printf '%s\\n' \"$#\" \"$@\" > '" + record + ".tmp' && mv '" + record + ".tmp' '" + record + "'\n");
  ASSERT_TRUE(system_launcher().open_with(dir / "editor", dir / "a folder"));
  // The editor runs as a process of its own, so the test waits for its record and does not count
  // on `open_with` having waited for it.
  ASSERT_TRUE(testsupport::eventually([&] { return fs::exists(record); }));
  // The count is 1 although the folder's name has a space: the path was passed as one argument and
  // was not split by a shell.
  EXPECT_EQ(gittest::read_file(record), "1\n" + (dir / "a folder") + "\n");
  // A program that does not exist must be reported by the call itself, not lost in the started
  // process.
  EXPECT_FALSE(system_launcher().open_with(dir / "missing-editor", dir.path()));
}

}  // namespace
}  // namespace tw::desktop
