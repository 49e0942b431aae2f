// The commit identity: its validation, the gate of commit-creating commands and Git's
// global identity, read and written in a throwaway home.
#include "git/working_tree/identity.h"

#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

constexpr const char* kName = "El nombre de autor debe tener entre 1 y 120 caracteres.";
constexpr const char* kEmail = "Escribe un correo válido para identificar tus commits.";
constexpr const char* kMissing =
    "Configura una identidad Git completa (user.name y user.email) antes de crear o reescribir este commit. "
    "Puedes hacerlo desde Ajustes > Perfiles.";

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
    init_repo(repo);
  }
  void set_global(const std::string& key, const std::string& value) {
    git_out(home, {"config", "--file", home + "/.gitconfig", key, value});
  }
  std::string global_file() { return read_file(home + "/.gitconfig"); }
};

TEST_F(Identity, TheGateTakesLocalBeforeGlobalKeyByKey) {
  EXPECT_EQ(require_commit_identity(repo, system_git()).error(), kMissing);
  git_out(repo, {"config", "user.name", "Local Ana"});
  EXPECT_EQ(require_commit_identity(repo, system_git()).error(), kMissing);
  set_global("user.email", "global@example.com");
  EXPECT_TRUE(require_commit_identity(repo, system_git()));
  git_out(repo, {"config", "user.email", "not an email"});
  EXPECT_EQ(require_commit_identity(repo, system_git()).error(), kEmail);
  // An empty local value leaves the global one in force; of a key set twice, the last counts.
  git_out(repo, {"config", "user.email", ""});
  EXPECT_TRUE(require_commit_identity(repo, system_git()));
  git_out(repo, {"config", "--add", "user.email", "still not an email"});
  EXPECT_EQ(require_commit_identity(repo, system_git()).error(), kEmail);
  git_out(repo, {"config", "--add", "user.email", "ana@local.dev"});
  EXPECT_TRUE(require_commit_identity(repo, system_git()));
}

TEST_F(Identity, GlobalIdentityReadsTrimmedValuesAndItsSource) {
  EXPECT_EQ(call("get_global_commit_identity", Json::object()), R"(ok:{"name":null,"email":null,"source":"missing"})");
  set_global("user.name", "  Ana Global  ");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()),
            R"(ok:{"name":"Ana Global","email":null,"source":"mixed"})");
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
  EXPECT_EQ(trimmed(git_out(home, {"config", "--file", home + "/.gitconfig", "user.name"})), "Ana Nueva");
  EXPECT_EQ(trimmed(git_out(home, {"config", "--file", home + "/.gitconfig", "user.email"})), "ana@nueva.dev");
}

TEST_F(Identity, InvalidValuesWriteNothing) {
  set_global("user.name", "Before");
  std::string before = global_file();
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana\nX"}, {"email", "a@b"}}), std::string("error:") + kName);
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana"}, {"email", "a@@b"}}), std::string("error:") + kEmail);
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "   "}, {"email", "a@b"}}), std::string("error:") + kName);
  EXPECT_EQ(global_file(), before);
}

TEST_F(Identity, AFailedEmailWritePutsBothKeysBack) {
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
  FailingGit failing(env, dir / "fakegit", {"--replace-all user.email", "--replace-all user.name Previa"});
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}}),
            "error:fatal: simulated failure of --replace-all user.email. No se pudo restaurar la identidad global "
            "anterior: fatal: simulated failure of --replace-all user.name Previa");
}

TEST_F(Identity, AFailedNameWriteChangesNothing) {
  set_global("user.email", "before@example.com");
  FailingGit failing(env, dir / "fakegit", {"--replace-all user.name"});
  EXPECT_EQ(call("save_global_commit_identity", {{"name", "Ana"}, {"email", "ana@example.com"}}),
            "error:fatal: simulated failure of --replace-all user.name");
  EXPECT_EQ(call("get_global_commit_identity", Json::object()),
            R"(ok:{"name":null,"email":"before@example.com","source":"mixed"})");
}

// Every command that creates or rewrites a commit refuses to run without an identity.
TEST_F(Identity, GatesEveryCommitRewritingCommand) {
  std::string base = commit_files(repo, {{"f.txt", "1\n"}}, "base");
  std::string hash = commit_files(repo, {{"f.txt", "2\n"}}, "second");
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
  EXPECT_EQ(head(repo), hash);
  EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%s"}), "second\n");
}

}  // namespace
}  // namespace tw::git
