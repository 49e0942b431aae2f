#include "git/history_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// Runs the installed Git one run at a time and keeps the arguments of each run.
class CountingGitRunner final : public GitRunner {
 public:
  platform::ChildOutcome run(const GitCall& call) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(call.args);
    }
    return system_git().run(call);
  }
  // The runs that walk the whole history (--topo-order), and those of them that also format
  // every commit they walk.
  int walks() const {
    return count([](const GitArgs& args) { return has(args, "--topo-order"); });
  }
  int formatting_walks() const {
    return count([](const GitArgs& args) {
      return has(args, "--topo-order") &&
             std::any_of(args.begin(), args.end(), [](const std::string& arg) { return arg.starts_with("--pretty"); });
    });
  }
  bool topo_walked() const { return walks() > 0; }
  int quick_reads() const {
    return count([](const GitArgs& args) { return args == history_query(false); });
  }

 private:
  static bool has(const GitArgs& args, const std::string& arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
  }
  int count(const std::function<bool(const GitArgs&)>& matches) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), matches));
  }
  mutable std::mutex mutex_;
  std::vector<GitArgs> calls_;
};

std::vector<std::string> hashes(const std::vector<HistoryEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.hash);
  return out;
}

// A fast-import commit on `ref` at committer time `at` with the given parents (marks), as mark `mark`.
std::string commit(const std::string& ref, int mark, long at, const std::vector<int>& parents) {
  std::string out = "commit " + ref + "\nmark :" + std::to_string(mark) + "\ncommitter A <a@example.com> " +
                    std::to_string(at) + " +0000\ndata 2\nc" + std::to_string(mark % 10) + "\n";
  for (std::size_t i = 0; i < parents.size(); ++i)
    out += (i == 0 ? "from :" : "merge :") + std::to_string(parents[i]) + "\n";
  out += "M 100644 inline f" + std::to_string(mark % 3) + ".txt\ndata " + std::to_string(std::to_string(mark).size()) +
         "\n" + std::to_string(mark) + "\n";
  return out;
}

// A line of `count` commits on main from mark 1, one a minute, each changing a file.
std::string line(int count, long start = 1600000000) {
  std::string out;
  for (int i = 1; i <= count; ++i)
    out += commit("refs/heads/main", i, start + i * 60, i == 1 ? std::vector<int>{} : std::vector<int>{i - 1});
  return out;
}

struct Case {
  const char* name;
  std::function<std::string()> stream;  // fast-import input
  std::function<void(const std::string&)> after = nullptr;
  bool quick;  // the default order is taken without the full walk
};

const std::vector<Case>& order_cases() {
  static const std::vector<Case> cases = {
      {"a line of 600 commits", [] { return line(600); }, nullptr, true},
      {"a line shorter than the limit", [] { return line(30); }, nullptr, true},
      {"a line with a tag and a branch behind its tip",
       [] { return line(600) + "reset refs/heads/old\nfrom :550\nreset refs/tags/v1\nfrom :520\n"; }, nullptr, true},
      {"a tip below the newest 500", [] { return line(600) + "reset refs/heads/old\nfrom :20\n"; }, nullptr, false},
      {"a merge among the newest",
       [] {
         return line(600) + commit("refs/heads/side", 601, 1600000000 + 590 * 60 + 5, {580}) +
                commit("refs/heads/main", 602, 1600000000 + 601 * 60, {600, 601});
       },
       nullptr, false},
      {"a side branch committed before newer commits of main (clock skew)",
       [] { return line(600) + commit("refs/heads/side", 601, 1600000000 + 100 * 60, {590}); }, nullptr, false},
      {"a detached worktree on an old commit with an older date than the commit it forks from",
       [] { return line(600) + commit("refs/heads/tmp", 601, 1600000000 + 10, {550}); },
       [](const std::string& root) {
         git_out(root, {"worktree", "add", "-q", "--detach", root + "-wt", "tmp"});
         git_out(root, {"update-ref", "-d", "refs/heads/tmp"});
       },
       false},
      {"the stash (a merge of its own)", [] { return line(600); },
       [](const std::string& root) {
         write_file(root + "/f1.txt", "changed\n");
         git_out(root, {"stash", "-q"});
       },
       false},
  };
  return cases;
}

// A repository made from the case's stream, checked out on main.
std::string make_repository(const TempDir& dir, const Case& c) {
  const std::string root = dir / "repo";
  init_repo(root);
  git_out(root, {"fast-import", "--quiet"}, c.stream());
  git_out(root, {"checkout", "-q", "-f", "main"});
  if (c.after) c.after(root);
  return root;
}

TEST(HistoryOrder, ReadsWhatTopoOrderListsWithoutTheFullWalkWhereItMay) {
  for (const Case& c : order_cases()) {
    TempDir dir;
    const std::string root = make_repository(dir, c);

    const auto plain = parse_history(git_out(root, history_query()));
    CountingGitRunner counting;
    auto read = read_history(root, counting);
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(hashes(read.value()), hashes(plain)) << c.name;
    ASSERT_EQ(read.value().size(), plain.size()) << c.name;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(read.value()[i].refs, plain[i].refs) << c.name << " " << i;
      EXPECT_EQ(read.value()[i].changed_files, plain[i].changed_files) << c.name << " " << i;
    }
    EXPECT_EQ(counting.topo_walked(), !c.quick) << c.name;
    std::error_code ignored;
    fs::remove_all(root + "-wt", ignored);
  }
}

// The newest rows come before any full walk: in a history of one line they are the final list;
// otherwise they are Git's default order, and the final list is the one `git log --topo-order` gives.
TEST(HistoryOrder, ShowsTheNewestRowsBeforeTheFullWalk) {
  for (const Case& c : order_cases()) {
    TempDir dir;
    const std::string root = make_repository(dir, c);
    const auto topo = hashes(parse_history(git_out(root, history_query())));

    CountingGitRunner counting;
    auto newest = read_newest_history(root, counting);
    ASSERT_TRUE(newest.ok()) << c.name;
    EXPECT_FALSE(counting.topo_walked()) << c.name;
    EXPECT_EQ(newest.value().complete, c.quick) << c.name;
    const auto first = hashes(newest.value().entries);
    EXPECT_EQ(first, hashes(parse_history(git_out(root, history_query(false))))) << c.name;
    if (c.quick) {
      EXPECT_EQ(first, topo) << c.name;
    }

    auto full = read_history(root, counting);
    ASSERT_TRUE(full.ok()) << c.name;
    EXPECT_EQ(hashes(full.value()), topo) << c.name;
    std::error_code ignored;
    fs::remove_all(root + "-wt", ignored);
  }
}

// Opening a history that needs the full walk (the newest rows first, then the final list) walks
// the whole history once, and that walk keeps no commit's text: only the listed commits are
// formatted. The list is record for record what `git log --topo-order` gives.
TEST(HistoryOrder, OpeningWalksTheWholeHistoryOnceFormattingOnlyTheListedCommits) {
  for (const Case& c : order_cases()) {
    if (c.quick) continue;
    TempDir dir;
    const std::string root = make_repository(dir, c);
    const std::string topo = to_json_text(parse_history(git_out(root, history_query())));

    CountingGitRunner counting;
    ASSERT_TRUE(read_newest_history(root, counting).ok()) << c.name;
    auto full = read_history(root, counting);
    ASSERT_TRUE(full.ok()) << c.name;
    EXPECT_EQ(to_json_text(full.value()), topo) << c.name;
    EXPECT_EQ(counting.walks(), 1) << c.name;
    EXPECT_EQ(counting.formatting_walks(), 0) << c.name;
    EXPECT_EQ(counting.quick_reads(), 1) << c.name;
    std::error_code ignored;
    fs::remove_all(root + "-wt", ignored);
  }
}

// A reading after the references moved does not trust what the last one found: the tip below the
// newest 500 is deleted (the history is one line again), then a merge on top needs the walk again.
TEST(HistoryOrder, ReadsAgainWhetherTheWalkIsNeededOnceTheReferencesMove) {
  const Case& tip_below = order_cases()[3];
  TempDir dir;
  const std::string root = make_repository(dir, tip_below);
  ASSERT_FALSE(read_newest_history(root, system_git()).value().complete);

  git_out(root, {"branch", "-D", "old"});
  CountingGitRunner line;
  auto read = read_history(root, line);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(hashes(read.value()), hashes(parse_history(git_out(root, history_query()))));
  EXPECT_FALSE(line.topo_walked());

  git_out(root, {"checkout", "-q", "-b", "side", "HEAD~3"});
  git_out(root, {"commit", "-q", "--allow-empty", "-m", "side"});
  git_out(root, {"checkout", "-q", "main"});
  git_out(root, {"merge", "-q", "--no-ff", "--no-edit", "side"});
  CountingGitRunner merged;
  read = read_history(root, merged);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(to_json_text(read.value()), to_json_text(parse_history(git_out(root, history_query()))));
  EXPECT_EQ(merged.walks(), 1);
}

TEST(HistoryOrder, NewestRowsOfARepositoryWithoutCommitsAreCompleteAndEmpty) {
  TempDir dir;
  const std::string root = dir / "repo";
  init_repo(root);
  auto newest = read_newest_history(root, system_git());
  ASSERT_TRUE(newest.ok());
  EXPECT_TRUE(newest.value().complete);
  EXPECT_TRUE(newest.value().entries.empty());
}

}  // namespace
}  // namespace tw::git
