// Finding installed editors: launchers on PATH, Flatpak exports, JetBrains installations and
// .desktop files, each file listed once, sorted by name and path.
#include "desktop/external_editors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/headless_app.h"
#include "desktop_test_support.h"

namespace tw::desktop {
namespace {

namespace fs = std::filesystem;
using desktoptest::write_script;

// Searches for editors in a made-up folder tree instead of the real system. A test writes
// launchers below dir, sets path_value, and calls found, which runs the candidate search and turns
// its result into name and path pairs. The constructor points the other places into dir, so a test
// only has to create files there for them to be searched. The tests without the fixture cover the
// Exec line parser alone and the whole command, which takes its places from environment variables.
class EditorSearch : public ::testing::Test {
 protected:
  // Only paths are set here and no folder is created, so the search has to cope with places that
  // do not exist.
  EditorSearch() {
    places.path_value = "";
    places.data_home = dir / "data";
    places.data_dirs = {dir / "system"};
    places.flatpak_exports = {dir / "flatpak"};
    places.install_roots = {dir / "opt"};
  }
  // Keeps the order in which the editors come back, so comparisons against it check the sorting as
  // well.
  std::vector<std::pair<std::string, std::string>> found() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const ExternalEditor& editor : external_editors_from(platform::editor_candidates(places)))
      out.emplace_back(editor.name, editor.path);
    return out;
  }
  gittest::TempDir dir;
  platform::EditorSearchPlaces places;
};

TEST_F(EditorSearch, FindsLaunchersInEveryPlaceAndSortsThemByNameThenPath) {
  write_script(dir / "bin/code", "");
  write_script(dir / "bin/zeditor", "");
  write_script(dir / "bin/subl", "");
  write_script(dir / "flatpak/com.visualstudio.code", "");
  // Toolbox launchers are found at two depths: in bin directly under the product folder, or below
  // two further folders such as ch-0/241.1.
  write_script(dir / "data/JetBrains/Toolbox/apps/pycharm-community/bin/pycharm.sh", "");
  write_script(dir / "data/JetBrains/Toolbox/apps/PyCharm-P/ch-0/241.1/bin/pycharm.sh", "");
  write_script(dir / "opt/idea-IC-241/bin/idea.sh", "");
  write_script(dir / "opt/clion/bin/clion", "");
  places.path_value = "relative/bin:" + (dir / "bin");
  // Names sort first and paths break ties. Comparison is by character code: PyCharm-P comes before
  // pycharm-community because P is 0x50 and p is 0x70, where ignoring case would put them the
  // other way round.
  EXPECT_EQ(found(), (std::vector<std::pair<std::string, std::string>>{
                         {"CLion", dir / "opt/clion/bin/clion"},
                         {"IntelliJ IDEA", dir / "opt/idea-IC-241/bin/idea.sh"},
                         {"PyCharm", dir / "data/JetBrains/Toolbox/apps/PyCharm-P/ch-0/241.1/bin/pycharm.sh"},
                         {"PyCharm", dir / "data/JetBrains/Toolbox/apps/pycharm-community/bin/pycharm.sh"},
                         {"Sublime Text", dir / "bin/subl"},
                         {"Visual Studio Code", dir / "bin/code"},
                         {"Visual Studio Code", dir / "flatpak/com.visualstudio.code"},
                         {"Zed", dir / "bin/zeditor"},
                     }));
}

TEST_F(EditorSearch, SkipsWhatCannotStartAnEditor) {
  fs::create_directories(dir / "bin/code");              // a folder named like a launcher
  gittest::write_file(dir / "bin/kate", "#!/bin/sh\n");  // not executable
  write_script(dir / "elsewhere/idea.sh", "");           // a linked product folder is not entered
  fs::create_directories(dir / "opt");
  fs::create_directory_symlink(dir / "elsewhere", dir / "opt/linked");
  write_script(dir / "data/JetBrains/Toolbox/apps/PyCharm-P/bin/x/pycharm.sh", "");  // wrong depth
  places.path_value = dir / "bin";
  EXPECT_TRUE(found().empty());
  // No value at all, as when PATH is unset, must be accepted just like an empty PATH.
  places.path_value = std::nullopt;
  EXPECT_TRUE(found().empty());
}

TEST_F(EditorSearch, ListsOneFileOnceWhateverRoadLeadsToIt) {
  write_script(dir / "share/code/bin/code", "");
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "local");
  fs::create_symlink(dir / "share/code/bin/code", dir / "bin/code");
  // Both links end at one file under the same launcher name, so they count as one editor, listed
  // by a link's path and not the target's.
  fs::create_symlink(dir / "share/code/bin/code", dir / "local/code");
  // One multi-call program behind two launcher names stays two editors.
  write_script(dir / "snap/usr/bin/snap", "");
  fs::create_directories(dir / "snap/bin");
  fs::create_symlink(dir / "snap/usr/bin/snap", dir / "snap/bin/codium");
  fs::create_symlink(dir / "snap/usr/bin/snap", dir / "snap/bin/subl");
  places.path_value = dir / "bin" + ":" + (dir / "local") + ":" + (dir / "bin") + ":" + (dir / "snap/bin");
  // VSCodium precedes Visual Studio Code because capital S (0x53) sorts before small i (0x69).
  EXPECT_EQ(found(), (std::vector<std::pair<std::string, std::string>>{
                         {"Sublime Text", dir / "snap/bin/subl"},
                         {"VSCodium", dir / "snap/bin/codium"},
                         {"Visual Studio Code", dir / "bin/code"},
                     }));
}

TEST_F(EditorSearch, DesktopFilesAddEditorsNotFoundElsewhere) {
  write_script(dir / "bin/code", "");
  // The apps folder is in none of the searched places, so these programs can only be reached
  // through a .desktop file.
  write_script(dir / "apps/sublime_text/sublime_text", "");
  write_script(dir / "apps/other-code/code", "");
  write_script(dir / "apps/kate", "");
  write_script(dir / "apps/geany", "");
  places.path_value = dir / "bin";
  gittest::write_file(
      dir / "data/applications/sublime_text.desktop",
      "[Desktop Entry]\nType=Application\nExec=\"" + (dir / "apps/sublime_text/sublime_text") + "\" %F\n");
  // VS Code was found on PATH already: its .desktop launcher is not listed again.
  gittest::write_file(dir / "system/applications/code.desktop",
                      "[Desktop Entry]\nType=Application\nExec=" + (dir / "apps/other-code/code") + " %F\n");
  gittest::write_file(dir / "system/applications/kate.desktop",
                      "[Desktop Entry]\nType=Application\nHidden=true\nExec=" + (dir / "apps/kate") + "\n");
  // Only Exec in the Desktop Entry group counts: the action above it names kate, which must not be
  // taken. The words env and LANG=C are passed over to reach geany.
  gittest::write_file(dir / "system/applications/geany.desktop",
                      "[Desktop Action New]\nExec=" + (dir / "apps/kate") +
                          "\n[Desktop Entry]\nType=Application\nExec=env LANG=C " + (dir / "apps/geany") + " %F\n");
  EXPECT_EQ(found(), (std::vector<std::pair<std::string, std::string>>{
                         {"Geany", dir / "apps/geany"},
                         {"Sublime Text", dir / "apps/sublime_text/sublime_text"},
                         {"Visual Studio Code", dir / "bin/code"},
                     }));
}

TEST(DesktopExecLine, NamesTheProgramItStarts) {
  // The first word is the program unless it is env, in which case env and its NAME=value words are
  // skipped; "env A=1" leaves nothing, so there is no program. Quotes keep the space in "My
  // Editor", and a backslash before a quote inside them gives a plain quote. A bare "code" comes
  // back as it is, without a path.
  const struct {
    const char* exec;
    std::optional<std::string> program;
  } cases[] = {
      {"/usr/share/code/code --unity-launch %F", "/usr/share/code/code"},
      {"code %F", "code"},
      {"\"/opt/My Editor/bin/edit\" %U", "/opt/My Editor/bin/edit"},
      {"\"/opt/a\\\"b/edit\"", "/opt/a\"b/edit"},
      {"env GDK_BACKEND=x11 FOO=1 /usr/bin/subl %F", "/usr/bin/subl"},
      {"   ", std::nullopt},
      {"env A=1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::desktop_exec_program(c.exec), c.program) << c.exec;
}

TEST(DetectExternalEditors, TheCommandAnswersRecordsFromThisProcesssPath) {
  gittest::TempDir dir;
  write_script(dir / "bin/codium", "");
  // These variables are declared before app, so they are destroyed after it and the old values
  // return only once the app is gone.
  desktoptest::ScopedEnv path("PATH", dir / "bin");
  desktoptest::ScopedEnv data_home("XDG_DATA_HOME", dir / "data");
  desktoptest::ScopedEnv data_dirs("XDG_DATA_DIRS", dir / "system");
  HeadlessApp app;
  auto answer = app.call("detect_external_editors", Json::object());
  ASSERT_TRUE(answer) << answer.error();
  Json expected = Json::array();
  expected.push_back(
      Json{{"id", "vscodium:" + (dir / "bin/codium")}, {"name", "VSCodium"}, {"path", dir / "bin/codium"}});
  // Launchers in other folders of the real system (Flatpak exports, /opt) may add more rows.
  ASSERT_FALSE(answer.value().empty());
  bool listed = false;
  // Compares whole records, so an extra or missing field counts as not listed.
  for (const Json& editor : answer.value()) listed = listed || editor == expected[0];
  EXPECT_TRUE(listed) << answer.value().dump();
}

}  // namespace
}  // namespace tw::desktop
