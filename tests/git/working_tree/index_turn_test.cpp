// Commands that write one repository's index take turns: run together from many threads,
// none of them meets another's index.lock.
#include <algorithm>
#include <thread>

#include "git/working_tree/staging.h"
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

class IndexTurns : public WorkingTreeTest {};

TEST_F(IndexTurns, ParallelStagingsOfOneRepositoryAllSucceed) {
  init_with_identity(repo);
  constexpr int kFiles = 24;
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < kFiles; ++i) files.push_back({"f" + std::to_string(i) + ".txt", "1\n"});
  commit_files(repo, files, "base");
  for (const auto& [name, content] : files) write_file(repo + "/" + name, "2\n");

  std::vector<std::string> answers(kFiles);
  std::vector<std::thread> threads;
  for (int i = 0; i < kFiles; ++i) {
    threads.emplace_back([&, i] {
      // Half through another spelling of the repository folder: both share one turn.
      std::string where = i % 2 ? repo : repo + "/.";
      Status staged = stage_file(where, {where, files[static_cast<std::size_t>(i)].first, std::nullopt}, system_git());
      answers[static_cast<std::size_t>(i)] = staged ? "ok" : staged.error();
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(answers[static_cast<std::size_t>(i)], "ok") << files[static_cast<std::size_t>(i)].first;
  std::string status = porcelain(repo);
  EXPECT_EQ(std::count(status.begin(), status.end(), '\n'), kFiles) << status;
  EXPECT_EQ(status.find(" M "), std::string::npos) << status;
}

}  // namespace
}  // namespace tw::git
