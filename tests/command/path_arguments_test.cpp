// Folder arguments must be absolute: the dispatcher refuses a relative repository or
// destination before any command body runs, so nothing resolves against the process's
// own working folder.
#include "command/path_arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "../workspace/workspace_test_support.h"
#include "app/headless_app.h"

namespace tw {
namespace {

using namespace tw::wstest;
using gittest::run_program;

// The answer of commands that have no wording of their own in the refusal map below.
constexpr const char* kRepositoryRefusal = "La carpeta del repositorio debe indicarse con una ruta absoluta.";

// A plausible value for every declared argument, so only the folder argument can fail.
Json filler_arguments(const CommandDef& def) {
  // The switch has no default, so an argument type without a case here would leave its key out and
  // the decoding could fail before the folder check is reached.
  Json args = Json::object();
  for (const ArgSpec& spec : def.args) {
    const std::string key(spec.key);
    switch (spec.type) {
      case ArgType::String:
      case ArgType::Repo:
      case ArgType::GoneRepo:
        // As a folder this would itself be relative; the caller overwrites the key under test.
        args[key] = "x";
        break;
      case ArgType::OptString:
      case ArgType::OptU8:
      case ArgType::OptU64:
        // Null decodes as absent for the optional types.
        args[key] = nullptr;
        break;
      case ArgType::Bool:
      case ArgType::OptBool:
        args[key] = false;
        break;
      case ArgType::U16:
      case ArgType::U64:
        // Small enough for both U16 and U64.
        args[key] = 1;
        break;
      case ArgType::PlanList:
        args[key] = Json::array();
        break;
      case ArgType::Record:
        args[key] = Json::object();
        break;
    }
  }
  return args;
}

// Names one argument to try. A command appears once for each folder argument it declares.
struct FolderArgument {
  std::string command;
  std::string key;
};

// Every command of the table that takes a repository or the folder of a new one.
std::vector<FolderArgument> folder_arguments() {
  std::vector<FolderArgument> found;
  for (const CommandDef& def : command_table())
    for (const ArgSpec& spec : def.args) {
      // Nearly every command calls its repository repoPath, so that key is matched by name alone.
      // The keys "path" and "destination" mean other things elsewhere, as in forget_repository or
      // clone_repository, and count only for the commands listed. stop_repository_watcher is left
      // out because a relative path is accepted there.
      const bool named = (spec.key == "repoPath" && def.name != "stop_repository_watcher") ||
                         (def.name == "inspect_repository" && spec.key == "path") ||
                         (def.name == "remember_repository" && spec.key == "path") ||
                         (def.name == "init_repository" && spec.key == "destination");
      if (named) found.push_back({std::string(def.name), std::string(spec.key)});
    }
  return found;
}

// Sends each relative form to each folder argument through the whole app and compares the exact
// refusal. Since the argument list is drawn from the command table, a new command with a repoPath
// is covered without editing this test.
TEST(PathArguments, EveryRepositoryOrDestinationArgumentRefusesARelativePath) {
  DataHome home;
  HeadlessApp app;
  const auto arguments = folder_arguments();
  // Guards against an empty or shrunken list, with which the loops below would pass without
  // testing much.
  std::set<std::string> commands;
  for (const auto& a : arguments) commands.insert(a.command);
  // The table's own repository commands are all covered, not just a sample.
  for (const char* name : {"inspect_repository", "list_history", "stage_file", "discard_file", "discard_file_hunk",
                           "remember_repository", "init_repository", "start_repository_watcher"})
    EXPECT_TRUE(commands.count(name)) << name;

  // These commands answer an empty folder with a text of their own; for the others an empty path
  // is simply not absolute.
  const std::map<std::string, std::string> own_blank = {
      {"remember_repository", "El repositorio no tiene datos suficientes para guardarse."},
      {"init_repository", "Elige una carpeta para crear el repositorio."},
      {"start_repository_watcher", "El repositorio no tiene una ruta válida para observar."}};
  // start_repository_watcher is missing on purpose: apart from the empty path it gives the general
  // refusal.
  const std::map<std::string, std::string> refusal = {
      {"remember_repository", "Solo se pueden guardar repositorios indicados con una ruta absoluta."},
      {"init_repository", "La carpeta destino debe indicarse con una ruta absoluta."}};
  for (const auto& a : arguments) {
    const CommandDef* def = select_command(a.command);
    ASSERT_NE(def, nullptr);
    // None of these starts with a slash. "~/repo" is not expanded here, "C:/repo" is relative on
    // this platform, and " /abs" fails because of its leading space.
    for (const char* value : {".", "repo", "./repo", "", "../repo", " /abs", "~/repo", "C:/repo"}) {
      SCOPED_TRACE(a.command + " " + a.key + "=\"" + value + "\"");
      const bool trims = a.command == "init_repository" || a.command == "start_repository_watcher";
      if (trims && std::string(value) == " /abs") continue;  // trimmed, it is absolute
      Json args = filler_arguments(*def);
      // The comma joins both assignments under the one if. They replace the filler "x" with an
      // ordinary name and branch.
      if (a.command == "init_repository") args["repositoryName"] = "Demo", args["initialBranchName"] = "main";
      args[a.key] = value;
      auto answer = app.call(a.command, args, "main");
      ASSERT_FALSE(answer);
      // Chosen in two steps, the later one winning: remember_repository with "repo" gets its text
      // from refusal, with "" the one from own_blank, and list_history gets the general text for
      // both.
      std::string wanted = refusal.count(a.command) ? refusal.at(a.command) : kRepositoryRefusal;
      if (std::string(value).empty() && own_blank.count(a.command)) wanted = own_blank.at(a.command);
      EXPECT_EQ(answer.error(), wanted);
    }
  }
  // None of the refused calls, remember_repository included, may have written the saved list.
  EXPECT_FALSE(fs::exists(home.file("repositories.json")));
}

TEST(PathArguments, AbsolutePathsAndOtherArgumentsPassUnchanged) {
  // The function returns a message only when it refuses, so false here means the path was
  // accepted.
  EXPECT_FALSE(path_argument_error("list_history", "repoPath", "/srv/repo"));
  EXPECT_FALSE(path_argument_error("stage_file", "filePath", "src/main.c"));
  EXPECT_FALSE(path_argument_error("forget_repository", "path", "relative"));  // only drops a listed entry
  EXPECT_FALSE(path_argument_error("clone_repository", "destination", "~/code/x"));
  EXPECT_FALSE(path_argument_error("create_worktree", "path", "wt"));  // checked with its own messages
  EXPECT_FALSE(path_argument_error("init_repository", "destination", "  /srv/new  "));
  // Spaces at the end do not stop a path from being absolute. A leading one does for this command,
  // as checked below, whereas init_repository and the watcher accept it.
  EXPECT_FALSE(path_argument_error("remember_repository", "path", "/srv/repo  "));
  EXPECT_FALSE(path_argument_error("start_repository_watcher", "repoPath", "  /srv/repo\n"));
  EXPECT_FALSE(path_argument_error("stop_repository_watcher", "repoPath", "repo"));  // compares text only
  EXPECT_TRUE(path_argument_error("remember_repository", "path", "  /srv/repo"));
  EXPECT_TRUE(is_absolute_path("/"));
  EXPECT_FALSE(is_absolute_path(""));

  DataHome home;
  TempDir repo;
  HeadlessApp app;
  auto list = app.call("remember_repository", Json{{"path", repo.path()}, {"name", "repo"}});
  ASSERT_TRUE(list) << list.error();
  // The saved entry keeps the path exactly as it was sent.
  EXPECT_EQ(list.value()[0]["path"], repo.path());
}

// Clone destinations: "~/" is the home folder, a relative one is taken from the working
// folder, an absolute one is kept as it is.
TEST(PathArguments, DestinationsBecomeAbsoluteFromHomeOrTheWorkingFolder) {
  const char* old = ::getenv("HOME");
  // Copied at once, because the pointer from getenv may not survive the setenv calls below.
  // nullopt remembers that HOME was not set at all.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  // Relative destinations are expected under this folder, wherever the tests happen to be started.
  const std::string here = fs::current_path().string();
  struct Case {
    const char* home;  // nullptr: unset
    std::string destination;
    std::string expected;  // empty: refused
  };
  // A slash at the end of HOME is not doubled. A HOME that is unset or relative cannot anchor
  // "~/", so those rows are refused.
  const Case cases[] = {
      {"/home/ana", "~/code", "/home/ana/code"},
      {"/home/ana/", "~/code", "/home/ana/code"},
      {"/home/ana", "~", "/home/ana"},
      {"/home/ana", "~/", "/home/ana/"},
      {"/home/ana", "~ana/code", here + "/~ana/code"},  // another user's home is not guessed
      {"/home/ana", "code/x", here + "/code/x"},
      {"/home/ana", " /srv/x", here + "/ /srv/x"},  // used as given, never trimmed
      {"/home/ana", "/srv/x", "/srv/x"},
      {"/home/ana", "C:\\x", here + "/C:\\x"},
      {"relativo", "~/code", ""},
      {nullptr, "~/code", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    if (c.home)
      ::setenv("HOME", c.home, 1);
    else
      ::unsetenv("HOME");
    auto made = absolute_destination(c.destination);
    if (c.expected.empty()) {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error(), "No se pudo localizar la carpeta personal para la carpeta destino.");
    } else {
      ASSERT_TRUE(made) << made.error();
      EXPECT_EQ(made.value(), c.expected);
    }
  }
  // The environment belongs to the whole process, so HOME goes back to what it was, unset
  // included, for the tests that follow.
  if (saved)
    ::setenv("HOME", saved->c_str(), 1);
  else
    ::unsetenv("HOME");
}

// The test command runner started inside a repository: "." must not mean that repository.
TEST(PathArguments, ARunnerStartedInsideARepositoryDoesNotActOnIt) {
  if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  DataHome home;
  TempDir dir;
  const std::string repo = dir / "repo";
  gittest::init_repo(repo);
  gittest::commit_files(repo, {{"a.txt", "one\n"}}, "first");
  // This uncommitted change is what discard_file would wipe out, and stage_file would stage, if
  // "." were taken as this repository.
  gittest::write_file(repo + "/a.txt", "unsaved edit\n");
  const std::string program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
  struct Case {
    const char* name;
    const char* args;
    std::string error;
  };
  // Each row names a folder that would resolve inside the repository if the runner's working
  // folder were used.
  const Case cases[] = {
      {"discard_file", R"({"repoPath":".","filePath":"a.txt","kind":"modified"})", kRepositoryRefusal},
      {"stage_file", R"({"repoPath":"./","filePath":"a.txt"})", kRepositoryRefusal},
      {"init_repository",
       R"({"destination":"nuevo","repositoryName":"N","initialBranchName":"main","includeReadme":true,"licenseYear":2024})",
       "La carpeta destino debe indicarse con una ruta absoluta."},
      {"remember_repository", R"({"path":"repo","name":"repo"})",
       "Solo se pueden guardar repositorios indicados con una ruta absoluta."},
  };
  for (const Case& c : cases) {
    auto run = run_program(repo, program, {c.name, c.args});
    // A refused command is still a normal run: the exit code is 0 and the error arrives as JSON on
    // the standard output.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out), (Json{{"error", c.error}, {"kind", "validation"}})) << c.name;
  }
  EXPECT_EQ(gittest::read_file(repo + "/a.txt"), "unsaved edit\n");
  // The blank first column means nothing was staged and the M in the second that the edit is still
  // in the working folder, so this also shows stage_file did nothing.
  EXPECT_EQ(gittest::trimmed(gittest::git_out(repo, {"status", "--porcelain"})), " M a.txt");
  EXPECT_FALSE(fs::exists(repo + "/nuevo"));
  EXPECT_FALSE(fs::exists(home.file("repositories.json")));
}

}  // namespace
}  // namespace tw
