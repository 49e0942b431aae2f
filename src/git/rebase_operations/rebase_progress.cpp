#include "git/rebase_operations/rebase_progress.h"

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/text.h"
#include "git/rebase_operations/rebase_step_lists.h"
#include "git/runner.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

constexpr std::uint32_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) { return b > kMaxCount - a ? kMaxCount : a + b; }

// Git's places for its rebase list files, in the order of kListFiles; they differ in a
// linked worktree. Empty when Git cannot name them.
constexpr std::string_view kListFiles[] = {"rebase-merge/done", "rebase-apply/done", "rebase-merge/git-rebase-todo",
                                           "rebase-apply/git-rebase-todo"};

std::vector<std::string> list_file_paths(std::string_view folder, GitRunner& git) {
  std::vector<std::string> args{"rev-parse"};
  for (std::string_view name : kListFiles) {
    args.emplace_back("--git-path");
    args.emplace_back(name);
  }
  auto located = run_git(git, folder, args);
  if (!located) return {};
  std::vector<std::string> out;
  for (std::string_view line : split_lines(located.value())) {
    std::string path(trim_view(line));
    if (!path.empty() && path.front() != '/') path = (std::filesystem::path(folder) / path).string();
    out.push_back(std::move(path));
  }
  if (out.size() != std::size(kListFiles)) return {};
  return out;
}

// The steps of the first of the two list files (tried in order) that can be read as UTF-8
// text; none when neither can.
std::optional<std::uint32_t> count_list(const std::string& first, const std::string& second) {
  for (const std::string* path : {&first, &second}) {
    if (path->empty()) continue;
    auto text = platform::read_whole_file(*path, platform::kAnyRegularFile);
    if (!text || !is_valid_utf8(text.value())) continue;
    return count_rebase_steps(text.value());
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t count_rebase_steps(std::string_view text) {
  std::uint32_t count = 0;
  for (std::string_view line : split_lines(text))
    if (is_step_line(line)) count = saturating_add(count, 1);
  return count;
}

void update_rebase_progress(RebaseOperation& operation, std::string_view folder, GitRunner& git) {
  operation.current_commit.reset();
  if (auto head = run_git(git, folder, {"rev-parse", "-q", "--verify", "REBASE_HEAD"})) {
    std::string commit = trim_git_output(std::move(head).value());
    if (!commit.empty()) operation.current_commit = std::move(commit);
  }
  const std::vector<std::string> paths = list_file_paths(folder, git);
  std::optional<std::uint32_t> done, remaining;
  if (!paths.empty()) {
    done = count_list(paths[0], paths[1]);
    remaining = count_list(paths[2], paths[3]);
  }
  operation.applied_commits = done;
  // Git moves the step it stops at into the done list before running it, so the done and
  // remaining lists together hold every step, the current one exactly once.
  if (done && remaining)
    operation.total_commits = saturating_add(*done, *remaining);
  else
    operation.total_commits.reset();
}

}  // namespace tw::git::rebases
