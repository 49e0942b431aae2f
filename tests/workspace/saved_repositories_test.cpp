// The saved repository list: repositories.json in a private data folder, through the commands.
#include "workspace/saved_repositories.h"

#include <gtest/gtest.h>

#include "app/headless_app.h"
#include "platform/local_files.h"
#include "workspace_test_support.h"

namespace tw::workspace {
namespace {

using namespace tw::wstest;

class SavedRepositories : public ::testing::Test {
 protected:
  DataHome home;
  HeadlessApp app;
  std::string file() const { return home.file("repositories.json"); }
  Result<Json> remember(const std::string& path, const std::string& name) {
    return app.call("remember_repository", Json{{"path", path}, {"name", name}});
  }
  std::vector<std::string> paths(const Json& list) {
    std::vector<std::string> out;
    for (const Json& e : list) out.push_back(e["path"]);
    return out;
  }
  // A repository folder that exists, as only such a folder is remembered.
  std::string folder(const std::string& name) {
    fs::create_directories(repos / name);
    return repos / name;
  }
  TempDir repos;
};

TEST_F(SavedRepositories, NoFileListsNothingAndTheFirstRememberWritesThePrettyFile) {
  auto listed = app.call("list_saved_repositories", Json{{"ignored", 1}});
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed.value(), Json::array());
  EXPECT_FALSE(fs::exists(home.app_dir()));

  const auto before = unix_now();
  const std::string project = folder("proyecto ñ");
  auto answer = remember(project, "proyecto ñ");
  ASSERT_TRUE(answer) << answer.error();
  const std::uint64_t at = answer.value()[0]["lastOpenedAt"];
  EXPECT_GE(at, before);
  EXPECT_LE(at, unix_now());
  EXPECT_EQ(read_file(file()), "[\n  {\n    \"path\": \"" + project +
                                   "\",\n    \"name\": \"proyecto ñ\",\n"
                                   "    \"lastOpenedAt\": " +
                                   std::to_string(at) + "\n  }\n]");
  EXPECT_EQ(mode_of(home.app_dir()), 0700u);
  // No temporary file left; the lock file that orders changes between processes stays.
  EXPECT_EQ(entries_of(home.app_dir()), (std::vector<std::string>{"repositories.json", "repositories.json.lock"}));
  EXPECT_EQ(app.call("list_saved_repositories", Json::object()).value(), answer.value());
}

TEST_F(SavedRepositories, RememberingMovesToTheHeadAndKeepsTwelve) {
  auto r = [&](int i) { return folder("r" + std::to_string(i)); };
  for (int i = 1; i <= 13; ++i) ASSERT_TRUE(remember(r(i), "r"));
  auto list = app.call("list_saved_repositories", Json::object()).value();
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list[0]["path"], r(13));
  EXPECT_EQ(list[11]["path"], r(2));  // the oldest went
  auto again = remember(r(5), "renamed").value();
  EXPECT_EQ(again.size(), 12u);
  EXPECT_EQ(again[0], (Json{{"path", r(5)}, {"name", "renamed"}, {"lastOpenedAt", again[0]["lastOpenedAt"]}}));
  EXPECT_EQ(paths(again),
            (std::vector<std::string>{r(5), r(13), r(12), r(11), r(10), r(9), r(8), r(7), r(6), r(4), r(3), r(2)}));
}

TEST_F(SavedRepositories, AHandWrittenLongListIsListedWholeAndShortenedByTheNextRemember) {
  Json list = Json::array();
  for (int i = 0; i < 15; ++i)
    list.push_back(Json{{"path", "/h" + std::to_string(i)}, {"name", "h"}, {"lastOpenedAt", i}});
  write_file(file(), list.dump(2));
  EXPECT_EQ(app.call("list_saved_repositories", Json::object()).value().size(), 15u);
  EXPECT_EQ(remember(folder("new"), "n").value().size(), 12u);
}

// A folder deleted after it was saved is answered as missing by every command that answers
// the list, so the list can offer to take it off before an opening fails; the stored file
// keeps its three keys, and a folder that comes back is listed as before.
TEST_F(SavedRepositories, AGoneFolderIsAnsweredAsMissingAndNeverStoredSo) {
  const std::string kept = folder("kept");
  const std::string deleted = folder("deleted");
  for (const auto& path : {deleted, kept}) ASSERT_TRUE(remember(path, "r"));
  fs::remove(deleted);

  auto missing = [](const Json& list) {
    std::vector<std::pair<std::string, bool>> out;
    for (const Json& e : list) out.emplace_back(e["path"], e.value("missing", false));
    return out;
  };
  const std::vector<std::pair<std::string, bool>> expected{{kept, false}, {deleted, true}};
  EXPECT_EQ(missing(app.call("list_saved_repositories", Json::object()).value()), expected);
  EXPECT_EQ(missing(remember(kept, "r").value()), expected);
  EXPECT_EQ(missing(app.call("forget_repository", Json{{"path", "/no/such/entry"}}).value()), expected);
  EXPECT_EQ(read_file(file()).find("missing"), std::string::npos);
  for (const Json& e : Json::parse(read_file(file()))) EXPECT_EQ(e.size(), 3u);

  fs::create_directories(deleted);
  EXPECT_FALSE(app.call("list_saved_repositories", Json::object()).value()[1].contains("missing"));
}

TEST_F(SavedRepositories, PathsAreComparedExactlyAndBlankDataIsRefused) {
  const std::string plain = folder("r");
  const std::string spaced = folder("r  ");
  ASSERT_TRUE(remember(plain, "r"));
  ASSERT_TRUE(remember(spaced, "  r  "));
  auto list = app.call("list_saved_repositories", Json::object()).value();
  EXPECT_EQ(paths(list), (std::vector<std::string>{spaced, plain}));
  EXPECT_EQ(list[0]["name"], "  r  ");
  EXPECT_EQ(paths(app.call("forget_repository", Json{{"path", plain}}).value()), std::vector<std::string>{spaced});
  for (auto [path, name] : {std::pair{" \t", "n"}, std::pair{"/p", "\u3000 "}, std::pair{"", ""}}) {
    auto refused = remember(path, name);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "El repositorio no tiene datos suficientes para guardarse.");
  }
}

// Only an existing folder is a repository to remember: a file (a link to one included), a
// missing path and a path with a control character are refused, and nothing is written.
TEST_F(SavedRepositories, RememberRefusesWhatIsNotAnExistingFolder) {
  const std::string project = folder("proyecto");
  write_file(repos / "archivo", "root:x:0:0\n");
  fs::create_symlink(repos / "archivo", repos / "enlace-archivo");
  fs::create_directory_symlink(project, repos / "enlace-carpeta");
  const std::string file_refusal = "Solo se pueden guardar carpetas de repositorio, no archivos.";
  const std::string missing = "La carpeta del repositorio no existe y no se puede guardar.";
  const std::string control = "La ruta del repositorio contiene caracteres de control y no se puede guardar.";
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {repos / "archivo", file_refusal}, {repos / "enlace-archivo", file_refusal},
      {"/dev/null", file_refusal},       {repos / "falta", missing},
      {project + "\n", control},         {project + "\r", control},
      {repos / "pro\tyecto", control},   {project + "\x7f", control},
      {project + "\u0085", control},     {project + std::string(1, '\0'), control},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto refused = remember(c.path, "r");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.error);
  }
  EXPECT_FALSE(fs::exists(file()));
  auto linked = remember(repos / "enlace-carpeta", "r");
  ASSERT_TRUE(linked) << linked.error();
  EXPECT_EQ(paths(linked.value()), std::vector<std::string>{repos / "enlace-carpeta"});
}

// A list written by hand or by an older version is read back without the entries that can
// be no repository; a folder missing for now stays listed. The next save keeps them out.
TEST_F(SavedRepositories, ReadingBackLeavesOutEntriesThatCannotBeRepositories) {
  const std::string project = folder("proyecto");
  write_file(repos / "archivo", "x");
  Json stored = Json::array();
  for (const std::string& path : {project, repos / "archivo", project + "\n", std::string("relativa"), repos / "falta",
                                  std::string("/dev/null"), repos / "a\x1b[31mb"})
    stored.push_back(Json{{"path", path}, {"name", "r"}, {"lastOpenedAt", 1}});
  write_file(file(), stored.dump(2));
  const std::vector<std::string> kept = {project, repos / "falta"};
  auto listed = app.call("list_saved_repositories", Json::object());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(paths(listed.value()), kept);
  const std::string other = folder("otro");
  auto remembered = remember(other, "otro");
  ASSERT_TRUE(remembered) << remembered.error();
  EXPECT_EQ(paths(Json::parse(read_file(file()))), (std::vector<std::string>{other, project, repos / "falta"}));
}

TEST_F(SavedRepositories, ForgettingAnUnlistedPathRewritesTheSameListAndAnEmptyListIsBrackets) {
  write_file(file(), R"([{"path":"/a","name":"a","lastOpenedAt":3,"extra":{"x":[1]}}])");
  auto answer = app.call("forget_repository", Json{{"path", "/zz"}});
  ASSERT_TRUE(answer);
  // "/a" is no folder here: the answer says so; the file keeps the three keys.
  EXPECT_EQ(answer.value(), Json::parse(R"([{"path":"/a","name":"a","lastOpenedAt":3,"missing":true}])"));
  EXPECT_EQ(read_file(file()), Json::parse(R"([{"path":"/a","name":"a","lastOpenedAt":3}])").dump(2));
  ASSERT_TRUE(app.call("forget_repository", Json{{"path", "/a"}}));
  EXPECT_EQ(read_file(file()), "[]");
}

TEST_F(SavedRepositories, ADamagedFileIsReportedByEveryCommandAndNeverReplaced) {
  struct Case {
    std::string text;
    std::string fault;
  };
  const Case cases[] = {
      {R"([{"path":"/a","name":"a","lastOpenedAt":"3"}])",
       "invalid type: string \"3\", expected u64 at line 1 column 43"},
      {R"([{"path":"/a","name":"a","lastOpenedAt":-3}])", "invalid value: integer `-3`, expected u64"},
      {R"([{"path":"/a","name":"a","lastOpenedAt":3.5}])", "invalid type: floating point `3.5`, expected u64"},
      {R"([{"path":"/a","name":"a"}])", "missing field `lastOpenedAt`"},
      {R"([{"path":"/a","path":"/b","name":"a","lastOpenedAt":3}])", "duplicate field `path`"},
      {"[]\n]", "trailing characters at line 2 column 1"},
      {R"({"path":"/a"})", "invalid type: map, expected a sequence"},
      {"[", "EOF while parsing a value"},
  };
  for (const Case& c : cases) {
    write_file(file(), c.text);
    const std::string expected = "La configuración local está dañada: " + c.fault;
    for (const auto& [name, args] : {std::pair{"list_saved_repositories", Json::object()},
                                     std::pair{"remember_repository", Json{{"path", folder("n")}, {"name", "n"}}},
                                     std::pair{"forget_repository", Json{{"path", "/a"}}}}) {
      auto answer = app.call(name, args);
      ASSERT_FALSE(answer) << c.text << " " << name;
      EXPECT_EQ(answer.error().substr(0, expected.size()), expected) << name << "\n  got: " << answer.error();
    }
    EXPECT_EQ(read_file(file()), c.text);
  }
}

TEST_F(SavedRepositories, UnreadableOrUnwritableFilesAreReported) {
  write_file(file(), "[\xff]");
  auto listed = app.call("list_saved_repositories", Json::object());
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().rfind("No se pudo leer la configuración local: ", 0), 0u) << listed.error();

  fs::remove(file());
  fs::create_directory(file());  // a folder where the file belongs
  listed = app.call("list_saved_repositories", Json::object());
  EXPECT_EQ(listed.error(), "No se pudo leer la configuración local: Is a directory");

  fs::remove_all(home.app_dir());
  write_file(home.app_dir(), "x");  // a file where the folder belongs
  auto remembered = remember(folder("a"), "a");
  EXPECT_EQ(remembered.error(), "No se pudo preparar la configuración local: Not a directory");
}

TEST_F(SavedRepositories, AReplaceThatFailsLeavesNoTemporaryFileBehind) {
  write_file(home.file("target/keep"), "x");  // rename cannot put a file over a non-empty folder
  Status replaced = platform::replace_file_atomically(home.file("target"), "[]");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "Is a directory");
  EXPECT_EQ(entries_of(home.app_dir()), std::vector<std::string>{"target"});
  EXPECT_EQ(read_file(home.file("target/keep")), "x");
}

}  // namespace
}  // namespace tw::workspace
