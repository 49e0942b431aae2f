#include "git/remotes.h"

#include <gtest/gtest.h>

#include "git/branch_checks.h"
#include "git_test_support.h"

namespace tw::git {

bool operator==(const GitRemote& a, const GitRemote& b) {
  return a.name == b.name && a.fetch_url == b.fetch_url && a.push_url == b.push_url;
}
void PrintTo(const GitRemote& r, std::ostream* os) { *os << r.name << " " << r.fetch_url << " " << r.push_url; }

namespace {

using namespace gittest;

TEST(MaskRemoteUrl, HidesUserInformationAndDropsQueryAndFragment) {
  struct Case {
    std::string url, masked;
  };
  const Case cases[] = {
      {"https://user:tok@en@github.com:8443/o/r.git", "https://***@github.com:8443/o/r.git"},
      {"https://github.com/o/r.git?x=1#frag", "https://github.com/o/r.git"},
      {"https://github.com#frag", "https://github.com"},
      {"ssh://git@host.example/o/r.git", "ssh://***@host.example/o/r.git"},
      {"git@github.com:o/r.git", "git@github.com:o/r.git"},
      {"/srv/git/My Repo.git", "/srv/git/My Repo.git"},
      {"HTTPS://U@Host/P", "HTTPS://***@Host/P"},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_remote_url(c.url), c.masked) << c.url;
}

TEST(ParseRemotes, OneRecordPerNameInFirstSeenOrder) {
  struct Case {
    std::string text;
    std::vector<GitRemote> expected;
  };
  const Case cases[] = {
      {"origin\thttps://a/r.git (fetch)\norigin\thttps://a/r.git (push)\n",
       {{"origin", "https://a/r.git", "https://a/r.git"}}},
      {"up\t/x (fetch)\n", {{"up", "/x", ""}}},
      {"o\tf (fetch)\no\tp1 (push)\no\tp2 (push)\n", {{"o", "f", "p2"}}},
      {"b\tu (fetch)\r\na\tv (push)\r\n", {{"b", "u", ""}, {"a", "", "v"}}},
      {"o\tu ((fetch))\n", {{"o", "u", ""}}},
      {"o\tu (FETCH)\no\tu\n\n", {}},
      {"local\t/home/ana/My Repos/r.git (fetch)\nlocal\t/home/ana/My Repos/r.git (push)\n",
       {{"local", "/home/ana/My Repos/r.git", "/home/ana/My Repos/r.git"}}},
      {"o\thttps://h/r.git (fetch) [blob:none]\n", {{"o", "https://h/r.git", ""}}},
      {"o https://x:y@h/r (fetch) extra\n", {{"o", "https://***@h/r", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_remotes(c.text), c.expected) << c.text;
}

TEST(ReadRemotes, RealRemotesWithSpacesAndCredentials) {
  TempDir dir;
  init_repo(dir / "repo");
  git_out(dir.path(), {"init", "-q", "--bare", "My Remote.git"});
  git_out(dir / "repo", {"remote", "add", "local", dir / "My Remote.git"});
  git_out(dir / "repo", {"remote", "add", "hosted", "https://ana:s3cret@example.com/o/r.git"});
  git_out(dir / "repo", {"remote", "set-url", "--push", "hosted", "https://example.com/o/push.git?token=abc"});
  auto remotes = read_remotes(dir / "repo", system_git());
  ASSERT_TRUE(remotes);
  std::vector<GitRemote> expected = {{"hosted", "https://***@example.com/o/r.git", "https://example.com/o/push.git"},
                                     {"local", dir / "My Remote.git", dir / "My Remote.git"}};
  EXPECT_EQ(remotes.value(), expected);
}

TEST(ValidateRemoteBranch, MessagesInOrderThenThePresentReference) {
  TempDir dir;
  init_repo(dir / "remote");
  commit_files(dir / "remote", {{"a", "a"}}, "one");
  git_out(dir / "remote", {"branch", "feature/x"});
  git_out(dir.path(), {"clone", "-q", dir / "remote", "repo"});
  const std::string root = dir / "repo";
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"origin/main", ""},
      {"origin/feature/x", ""},
      {"", "La rama remota no es válida."},
      {" origin/main", "La rama remota no es válida."},
      {"-origin/main", "La rama remota no es válida."},
      {"origin", "La rama remota debe tener el formato remoto/rama."},
      {"/main", "Escribe un nombre para el remoto."},
      {"ori gin/main", "El nombre del remoto no es válido."},
      {"ori..gin/main", "«ori..gin» no es un nombre de remoto válido."},
      {"origin/", "Escribe un nombre para la rama."},
      {"origin/-x", "El nombre de la rama no puede comenzar con un guion."},
      {"origin/nothere", "La rama remota «origin/nothere» no está disponible. Haz Fetch primero."},
  };
  for (const auto& c : cases) {
    auto result = validate_remote_branch(root, c.text, system_git());
    EXPECT_EQ(result.ok(), c.error.empty()) << c.text;
    if (!result) {
      EXPECT_EQ(result.error(), c.error) << c.text;
    }
  }
  auto pair = validate_remote_branch(root, "origin/feature/x", system_git());
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair.value(), (std::pair<std::string, std::string>{"origin", "feature/x"}));
}

TEST(LocalBranches, ExactNamesEvenWhenATagHasTheSameName) {
  TempDir dir;
  init_repo(dir.path());
  commit_files(dir.path(), {{"a", "a"}}, "one");
  git_out(dir.path(), {"branch", "release"});
  git_out(dir.path(), {"tag", "release"});
  git_out(dir.path(), {"branch", "team/feature"});
  for (const char* name : {"main", "release", "team/feature"})
    EXPECT_TRUE(local_branch_exists(dir.path(), name, system_git()).value()) << name;
  for (const char* name : {"Main", "heads/release", "tags/release", "team"})
    EXPECT_FALSE(local_branch_exists(dir.path(), name, system_git()).value()) << name;
  auto broken = local_branch_exists(dir / "nowhere", "main", system_git());
  EXPECT_FALSE(broken);
}

TEST(ParseLocalBranches, TrackCountsAndOrder) {
  auto branches = parse_local_branches(
      "main\t \torigin/main\t[ahead 3, behind 12]\nalpha\t*\t\t\nMain\t \torigin/x\t[gone]\n\t \t\t\nb\t "
      "\to/b\t[behind 2]\r\n");
  ASSERT_EQ(branches.size(), 4u);
  EXPECT_EQ(branches[0].name, "alpha");
  EXPECT_TRUE(branches[0].current);
  EXPECT_FALSE(branches[0].upstream);
  EXPECT_EQ(branches[1].name, "b");
  EXPECT_EQ(branches[1].behind, 2u);
  EXPECT_EQ(branches[2].name, "Main");
  EXPECT_EQ(branches[2].upstream, "origin/x");
  EXPECT_EQ(branches[2].ahead + branches[2].behind, 0u);
  EXPECT_EQ(branches[3].name, "main");
  EXPECT_EQ(branches[3].ahead, 3u);
  EXPECT_EQ(branches[3].behind, 12u);
  EXPECT_EQ(to_json(branches[3]).dump(),
            R"({"name":"main","current":false,"upstream":"origin/main","ahead":3,"behind":12,"upstreamGone":false})");
}

}  // namespace
}  // namespace tw::git
