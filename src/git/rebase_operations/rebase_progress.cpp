#include "git/rebase_operations/rebase_progress.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "core/text.h"
#include "git/runner.h"

namespace tw::git::rebases {
namespace {

constexpr std::uint32_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) { return b > kMaxCount - a ? kMaxCount : a + b; }

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The steps of the first of Git's list files (tried in order) that can be read as UTF-8 text;
// none when neither can. Git names each file's place, which differs in a linked worktree.
std::optional<std::uint32_t> count_list(std::string_view folder, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    auto located = run_git(folder, {"rev-parse", "--git-path", std::string(name)});
    if (!located) continue;
    std::string path = trim_git_output(std::move(located).value());
    if (path.empty()) continue;
    if (path.front() != '/') path = (std::filesystem::path(folder) / path).string();
    auto text = read_whole_file(path);
    if (!text || !is_valid_utf8(*text)) continue;
    return count_rebase_steps(*text);
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t count_rebase_steps(std::string_view text) {
  std::uint32_t count = 0;
  for (std::string_view line : split_lines(text)) {
    std::string_view step = trim_view(line);
    if (step.empty() || step.front() == '#') continue;
    count = saturating_add(count, 1);
  }
  return count;
}

void update_rebase_progress(RebaseOperation& operation, std::string_view folder) {
  operation.current_commit.reset();
  if (auto head = run_git(folder, {"rev-parse", "-q", "--verify", "REBASE_HEAD"})) {
    std::string commit = trim_git_output(std::move(head).value());
    if (!commit.empty()) operation.current_commit = std::move(commit);
  }
  const auto done = count_list(folder, {"rebase-merge/done", "rebase-apply/done"});
  const auto remaining = count_list(folder, {"rebase-merge/git-rebase-todo", "rebase-apply/git-rebase-todo"});
  operation.applied_commits = done;
  // Git moves the step it stops at into the done list before running it, so the done and
  // remaining lists together hold every step, the current one exactly once.
  if (done && remaining)
    operation.total_commits = saturating_add(*done, *remaining);
  else
    operation.total_commits.reset();
}

}  // namespace tw::git::rebases
