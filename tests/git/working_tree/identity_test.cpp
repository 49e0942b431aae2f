// The commit identity: its validation, the gate of commit-creating commands and Git's
// global identity, read and written in a throwaway home.
#include "git/working_tree/identity.h"

#include <thread>

#include "core/text.h"
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Checks the rules for a commit author's name and e-mail, the gate that commit-creating commands
// pass through, and the reading and saving of Git's global identity. The rules are tested
// directly, the gate on a repository without an identity of its own, and the saves through the
// commands, with the configuration file checked afterwards. A save writes the name first and the
// e-mail second, so the failure tests break one write at a time and look at what is left of the
// previous identity. The last parts run saves from several processes at once and try the commands
// that rewrite commits.
constexpr const char* kName = "El nombre de autor debe tener entre 1 y 120 caracteres.";
constexpr const char* kEmail = "Escribe un correo válido para identificar tus commits.";
// Answered when a name or an e-mail is absent; a value that is present but invalid gets one of the
// two messages above instead.
constexpr const char* kMissing =
    "Configura una identidad Git completa (user.name y user.email) antes de crear o reescribir este commit. "
    "Puedes hacerlo desde Ajustes > Identidad.";

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(IdentityRules, NamesAndEmails) {
  struct Case {
    std::string name, email;
    const char* error;
  };
  // Limits are tried on both sides. The name counts characters, not bytes: 120 times "ñ" is 240
  // bytes in UTF-8 and passes, 121 fails. The e-mail may have 318 + 2 = 320 characters, and 321
  // fail. Control characters and Unicode spaces are refused as well as the plain ASCII ones.
  const Case cases[] = {
      {"Ana", "ana@example.com", nullptr},
      {repeat("ñ", 120), "a@b", nullptr},
      {repeat("ñ", 121), "a@b", kName},
      {"", "a@b", kName},
      {"Ana\tTester", "a@b", kName},
      {"Ana\u0085", "a@b", kName},
      {"Ana Tester (Ñ)", "a@b", nullptr},
      {"Ana", "", kEmail},
      {"Ana", repeat("a", 318) + "@b", nullptr},
      {"Ana", repeat("a", 319) + "@b", kEmail},
      {"Ana", "ana @example.com", kEmail},
      {"Ana", "ana\u00a0@example.com", kEmail},
      {"Ana", "ana@example.com\u3000", kEmail},
      {"Ana", "@example.com", kEmail},
      {"Ana", "ana@", kEmail},
      {"Ana", "ana@@example.com", kEmail},
      {"Ana", "a@b@c", kEmail},
      {"Ana", "ana\x7f@example.com", kEmail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.email);
    Status result = validate_commit_identity(c.name, c.email);
    // A null error marks a pair that must be accepted.
    if (c.error)
      EXPECT_EQ(result ? std::string("ok") : result.error(), c.error);
    else
      EXPECT_TRUE(result) << result.error();
  }
}

class Identity : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    // These tests read and write the global file itself, found through HOME.
    env.set("GIT_CONFIG_GLOBAL", std::nullopt);
    // No identity is configured here, unlike in a fixture that calls init_with_identity; the gate
    // tests need the repository to start without one.
    init_repo(repo);
  }
  // Names the file outright, so the value lands in the throwaway home whatever global file the
  // environment points to.
  void set_global(const std::string& key, const std::string& value) {
    git_out(home, {"config", "--file", home + "/.gitconfig", key, value});
  }
  std::string global_file() { return read_file(home + "/.gitconfig"); }
};

// The steps build on each other: each one changes the configuration left by the one before.
TEST_F(Identity, TheGateTakesLocalBeforeGlobalKeyByKey) {
  EXPECT_EQ(require_commit_identity(repo, system_git()).error(), kMissing);
  git_out(repo, {"config", "user.name", "Local Ana"});
  EXPECT_EQ(require_commit_identity(repo, system_git()).error(), kMissing);
  set_global("user.email", "global@example.com");
  // The name comes from the repository and the e-mail from the global file; together they make a
  // complete identity.
  EXPECT_TRUE(require_commit_identity(repo, system_git()));
  git_out(repo, {"config", "user.email", "not an email"});
  // The invalid local e-mail wins over the valid global one, so the gate reports it and does not
  // fall back.
  EXPECT_EQ(require_commit_identity(repo, system_git()).error(), kEmail);
  // An empty local value leaves the global one in force; of a key set twice, the last counts.
  git_out(repo, {"config", "user.email", ""});
  EXPECT_TRUE(require_commit_identity(repo, system_git()));
  // Adds a second value after the empty one. The last value is the one that counts, so the gate
  // sees the invalid e-mail again.
  git_out(repo, {"config", "--add", "user.email", "still not an email"});
  EXPECT_EQ(require_commit_identity(repo, system_git()).error(), kEmail);
  git_out(repo, {"config", "--add", "user.email", "ana@local.dev"});
  EXPECT_TRUE(require_commit_identity(repo, system_git()));
}

TEST_F(Identity, GlobalIdentityReadsTrimmedValuesAndItsSource) {
  // The source is "missing" with neither value, "mixed" with one of them and "global" with both.
  EXPECT_EQ(call("get_global_commit_identity", Json::object()), R"(ok:{"name":null,"email":null,"source":"missing"})");
  set_global("user.name", "  Ana Global  ");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()),
            R"(ok:{"name":"Ana Global","email":null,"source":"mixed"})");
  // A value of nothing but spaces is trimmed to nothing and reads as null, as if the key were not
  // set.
  set_global("user.email", "   ");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()),
            R"(ok:{"name":"Ana Global","email":null,"source":"mixed"})");
  set_global("user.email", "ana@example.com");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()),
            R"(ok:{"name":"Ana Global","email":"ana@example.com","source":"global"})");
}

TEST_F(Identity, SavingTrimsWritesBothAndAnswersTheIdentityReadAgain) {
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "  Ana Nueva "}, {"email", "\tana@nueva.dev \n"}}),
            R"(ok:{"name":"Ana Nueva","email":"ana@nueva.dev","source":"global"})");
  // Asks Git for the file's own content, so the trimming is proved in what was stored and not just
  // in the answer.
  EXPECT_EQ(trimmed(git_out(home, {"config", "--file", home + "/.gitconfig", "user.name"})), "Ana Nueva");
  EXPECT_EQ(trimmed(git_out(home, {"config", "--file", home + "/.gitconfig", "user.email"})), "ana@nueva.dev");
}

TEST_F(Identity, InvalidValuesWriteNothing) {
  set_global("user.name", "Before");
  std::string before = global_file();
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana\nX"}, {"email", "a@b"}}), std::string("error:") + kName);
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana"}, {"email", "a@@b"}}), std::string("error:") + kEmail);
  // Trimming comes before validation: three spaces become an empty name, which is refused. The
  // newline inside "Ana\nX" above is not at an end, so it survives trimming and is refused as a
  // control character.
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "   "}, {"email", "a@b"}}), std::string("error:") + kName);
  EXPECT_EQ(global_file(), before);
}

TEST_F(Identity, AFailedEmailWritePutsBothKeysBack) {
  // Makes Git calls that contain this text fail while the others still work. The name is therefore
  // already written when the e-mail write fails, and has to be undone.
  FailingGit failing(env, dir / "fakegit", {"--replace-all user.email"});
  // No value before: both keys end unset again.
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}}),
            "error:fatal: simulated failure of --replace-all user.email");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()), R"(ok:{"name":null,"email":null,"source":"missing"})");
  // A previous name comes back.
  set_global("user.name", "Previa");
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}}),
            "error:fatal: simulated failure of --replace-all user.email");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()),
            R"(ok:{"name":"Previa","email":null,"source":"mixed"})");
}

TEST_F(Identity, AFailedRestoreIsReportedWithTheWriteFailure) {
  set_global("user.name", "Previa");
  // The second text includes the old value, so writing "Ana" still succeeds and it is the attempt
  // to put "Previa" back that fails.
  FailingGit failing(env, dir / "fakegit", {"--replace-all user.email", "--replace-all user.name Previa"});
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}}),
            "error:fatal: simulated failure of --replace-all user.email. No se pudo restaurar la identidad global "
            "anterior: fatal: simulated failure of --replace-all user.name Previa");
}

TEST_F(Identity, AFailedNameWriteChangesNothing) {
  set_global("user.email", "before@example.com");
  // The name is the first write, so the save stops before it touches the e-mail.
  FailingGit failing(env, dir / "fakegit", {"--replace-all user.name"});
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}}),
            "error:fatal: simulated failure of --replace-all user.name");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()),
            R"(ok:{"name":null,"email":"before@example.com","source":"mixed"})");
}

// Another Git holding the global configuration's lock for good: the save fails as a lock, the
// previous identity whole.
TEST_F(Identity, AHeldConfigurationLockIsALockAndKeepsThePreviousIdentity) {
  set_global("user.name", "Previa");
  set_global("user.email", "previa@example.com");
  // Git creates this file exclusively before it rewrites the configuration, so an existing one,
  // even empty, blocks the write.
  write_file(home + "/.gitconfig.lock", "");
  // Goes to the app directly because the error's kind is checked, not just its text.
  auto answer = app.call("save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.err().kind, ErrKind::Locked) << answer.error();
  EXPECT_NE(answer.error().find("could not lock config file"), std::string::npos) << answer.error();
  fs::remove(home + "/.gitconfig.lock");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()),
            R"(ok:{"name":"Previa","email":"previa@example.com","source":"global"})");
}

// Saves from several processes at once (two windows, a second instance) each apply whole: the
// name and the e-mail always come from one save, and none fails for another's lock.
TEST_F(Identity, ConcurrentSavesFromSeveralProcessesEachApplyWhole) {
  if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  constexpr int kProcesses = 6;
  constexpr int kSaves = 15;
  std::vector<std::string> answers(kProcesses);
  // Each thread drives one separate process and writes to its own slot of answers, which has its
  // full size beforehand, so no lock is needed.
  std::vector<std::thread> runs;
  for (int p = 0; p < kProcesses; ++p)
    runs.emplace_back([&, p] {
      std::string lines;
      for (int i = 0; i < kSaves; ++i) {
        // Ids stay unique as long as a process makes fewer than 100 saves: save 3 of process 2 is
        // 203.
        const std::string id = std::to_string(p * 100 + i);
        // One command per line: its name, a tab and its arguments as JSON on the same line.
        lines += "save_global_commit_identity\t" +
                 Json{{"name", "Nombre " + id}, {"email", "correo" + id + "@example.com"}}.dump() + "\n";
      }
      platform::ChildSpec spec;
      spec.program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
      spec.args = {"--lines"};
      spec.cwd = home;
      spec.input = lines;
      answers[p] = platform::run_child(spec).out;
    });
  for (std::thread& run : runs) run.join();
  // "Nombre N" and "correoN@example.com" of one save.
  auto one_save = [](const Json& identity) {
    const std::string name = identity["name"].is_string() ? identity["name"].get<std::string>() : "";
    const std::string email = identity["email"].is_string() ? identity["email"].get<std::string>() : "";
    return name.rfind("Nombre ", 0) == 0 && email == "correo" + name.substr(7) + "@example.com";
  };
  int saved = 0;
  for (const std::string& out : answers)
    for (std::string_view line : tw::split_lines(out)) {
      // Parsing without exceptions turns a broken line into a discarded value, which is not an
      // object and ends the test with the line shown.
      const Json answer = Json::parse(line, nullptr, false);
      ASSERT_TRUE(answer.is_object()) << line;
      EXPECT_TRUE(answer.contains("ok")) << line;
      if (answer.contains("ok")) saved += one_save(answer["ok"]);
    }
  // All 6 * 15 = 90 saves must have answered with a matching pair; a lost answer lowers the count
  // as much as a mixed one.
  EXPECT_EQ(saved, kProcesses * kSaves);
  // The answers describe the saves one by one; this checks that the file left at the end holds a
  // matching pair too.
  auto now = app.call("get_global_commit_identity", Json::object());
  ASSERT_TRUE(now) << now.error();
  EXPECT_TRUE(one_save(now.value())) << now.value().dump();
}

// Every command that creates or rewrites a commit refuses to run without an identity.
TEST_F(Identity, GatesEveryCommitRewritingCommand) {
  std::string base = commit_files(repo, {{"f.txt", "1\n"}}, "base");
  std::string hash = commit_files(repo, {{"f.txt", "2\n"}}, "second");
  // No cherry-pick is in progress, yet continue_cherry_pick must also answer with the missing
  // identity, so the gate comes before any complaint about that.
  const std::pair<const char*, Json> commands[] = {
      {"edit_commit_message", {{"repoPath", repo}, {"commitHash", hash}, {"message", "nuevo"}}},
      {"revert_commit", {{"repoPath", repo}, {"commitHash", hash}, {"mainline", nullptr}}},
      {"cherry_pick_commit", {{"repoPath", repo}, {"commitHash", base}}},
      {"continue_cherry_pick", {{"repoPath", repo}}},
  };
  for (const auto& [name, args] : commands) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(name, args), std::string("error:") + kMissing);
  }
  // The same commit with the same subject is still on top, so the refusals came before anything
  // was rewritten.
  EXPECT_EQ(head(repo), hash);
  EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%s"}), "second\n");
}

}  // namespace
}  // namespace tw::git
