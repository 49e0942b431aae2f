// Git's porcelain worktree list read into records: byte fixtures of both the plain and the
// NUL-separated form, odd and malformed records included.
#include "git/worktrees/worktree_list.h"

#include <gtest/gtest.h>

namespace tw::git {
namespace {

using namespace std::string_literals;

struct ListCase {
  const char* name;
  std::string text;
  char separator;
  Json expected;
};

Json record(const std::string& path, const std::string& head, Json branch, bool is_main) {
  return Json{{"path", path},
              {"head", head},
              {"shortHead", head.substr(0, 7)},
              {"branch", branch},
              {"detached", false},
              {"bare", false},
              {"locked", false},
              {"prunable", false},
              {"lockReason", nullptr},
              {"prunableReason", nullptr},
              {"isMain", is_main}};
}

Json with(Json base, const Json& changes) {
  for (const auto& [key, value] : changes.items()) base[key] = value;
  return base;
}

TEST(WorktreeList, ParsesEveryFieldOfThePorcelainRecords) {
  const std::string h1 = "1111111111111111111111111111111111111111";
  const std::string h2 = "2222222222222222222222222222222222222222";
  const ListCase cases[] = {
      {"main first, then a locked one without reason and a prunable one with a reason",
       "worktree /srv/repo\nHEAD " + h1 +
           "\nbranch refs/heads/main\n\n"
           "worktree /srv/wt a\nHEAD " +
           h2 +
           "\nbranch refs/heads/feature/x\nlocked\n\n"
           "worktree /srv/gone\nHEAD " +
           h2 + "\ndetached\nprunable   gitdir file points to non-existent location  \n\n",
       '\n',
       Json::array({record("/srv/repo", h1, "main", true),
                    with(record("/srv/wt a", h2, "feature/x", false), {{"locked", true}}),
                    with(record("/srv/gone", h2, nullptr, false),
                         {{"detached", true},
                          {"prunable", true},
                          {"prunableReason", "gitdir file points to non-existent location"}})})},
      {"carriage returns, a bare main, a lock reason, a branch outside refs/heads and no final empty line",
       "worktree /srv/bare.git\r\nbare\r\n\r\nworktree /srv/w\r\nHEAD abc\r\nbranch refs/remotes/o/x\r\n"
       "locked  en disco externo \r\nprunable\r\nunknown line\r\n",
       '\n',
       Json::array({with(record("/srv/bare.git", "", nullptr, true), {{"bare", true}}),
                    with(record("/srv/w", "abc", "refs/remotes/o/x", false),
                         {{"locked", true}, {"lockReason", "en disco externo"}, {"prunable", true}})})},
      {"lines before the first record and after an empty line are ignored; a lookalike label is not a flag",
       "HEAD " + h1 + "\nbranch refs/heads/ghost\nworktree /a\nlockedx\nprunablex y\ndetachedx\n\nHEAD " + h2 +
           "\nbare\n",
       '\n', Json::array({record("/a", "", nullptr, true)})},
      {"an empty path and an empty input line give an empty record", "worktree \n\n", '\n',
       Json::array({record("", "", nullptr, true)})},
      {"the NUL form keeps a line break and a carriage return inside a path and a lock reason",
       "worktree /srv/repo\0HEAD "s + h1 + "\0branch refs/heads/main\0\0worktree /srv/línea\nnueva\r\0HEAD "s + h2 +
           "\0detached\0locked motivo\ncon salto\0\0"s,
       '\0',
       Json::array({record("/srv/repo", h1, "main", true),
                    with(record("/srv/línea\nnueva\r", h2, nullptr, false),
                         {{"detached", true}, {"locked", true}, {"lockReason", "motivo\ncon salto"}})})},
      {"nothing at all", "", '\n', Json::array()},
  };
  for (const ListCase& c : cases) {
    Json out = Json::array();
    for (const GitWorktree& worktree : parse_worktree_list(c.text, c.separator)) out.push_back(to_json(worktree));
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(WorktreeList, RecordsSerialiseWithTheirKeysInOrder) {
  GitWorktree worktree;
  worktree.path = "/p";
  EXPECT_EQ(to_json(worktree).dump(),
            R"({"path":"/p","head":"","shortHead":"","branch":null,"detached":false,"bare":false,"locked":false,)"
            R"("prunable":false,"lockReason":null,"prunableReason":null,"isMain":false})");
}

}  // namespace
}  // namespace tw::git
