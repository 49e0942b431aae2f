#include "git/worktrees/worktree_list.h"

#include "core/text.h"
#include "git/validators.h"

namespace tw::git {
namespace {

constexpr std::string_view kBranchPrefix = "refs/heads/";

// The text after `label`, when the line is exactly the label or the label and a space.
std::optional<std::string_view> labelled(std::string_view line, std::string_view label) {
  if (line == label) return std::string_view();
  if (line.size() > label.size() && starts_with(line, label) && line[label.size()] == ' ')
    return line.substr(label.size() + 1);
  return std::nullopt;
}

std::optional<std::string> reason_of(std::string_view rest) {
  std::string reason = trim(rest);
  if (reason.empty()) return std::nullopt;
  return reason;
}

// The lines of the listing, without their separators.
std::vector<std::string_view> lines_of(std::string_view text, char separator) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find(separator);
    std::string_view line = text.substr(0, end);
    if (separator == '\n' && end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

Json to_json(const GitWorktree& worktree) {
  Json out = Json::object();
  out["path"] = worktree.path;
  out["head"] = worktree.head;
  out["shortHead"] = worktree.short_head;
  out["branch"] = optional_json(worktree.branch);
  out["detached"] = worktree.detached;
  out["bare"] = worktree.bare;
  out["locked"] = worktree.locked;
  out["prunable"] = worktree.prunable;
  out["lockReason"] = optional_json(worktree.lock_reason);
  out["prunableReason"] = optional_json(worktree.prunable_reason);
  out["isMain"] = worktree.is_main;
  return out;
}

std::vector<GitWorktree> parse_worktree_list(std::string_view text, char separator) {
  std::vector<GitWorktree> list;
  std::optional<GitWorktree> open;
  auto close = [&] {
    if (open) list.push_back(std::move(*open));
    open.reset();
  };
  for (std::string_view line : lines_of(text, separator)) {
    if (starts_with(line, "worktree ")) {
      close();
      open.emplace();
      open->path = std::string(line.substr(9));
      continue;
    }
    if (line.empty()) {
      close();
      continue;
    }
    if (!open) continue;
    if (starts_with(line, "HEAD ")) {
      open->head = std::string(line.substr(5));
      open->short_head = open->head.substr(0, 7);
    } else if (starts_with(line, "branch ")) {
      std::string_view value = line.substr(7);
      if (starts_with(value, kBranchPrefix)) value.remove_prefix(kBranchPrefix.size());
      open->branch = std::string(value);
    } else if (line == "detached") {
      open->detached = true;
    } else if (line == "bare") {
      open->bare = true;
    } else if (auto rest = labelled(line, "locked")) {
      open->locked = true;
      open->lock_reason = reason_of(*rest);
    } else if (auto rest = labelled(line, "prunable")) {
      open->prunable = true;
      open->prunable_reason = reason_of(*rest);
    }
  }
  close();
  if (!list.empty()) list.front().is_main = true;
  return list;
}

const GitArgs& worktree_list_args() {
  static const GitArgs args = {"worktree", "list", "--porcelain", "-z"};
  return args;
}

Result<std::vector<GitWorktree>> read_worktrees(std::string_view root, GitRunner& git) {
  auto out = run_git(git, root, worktree_list_args());
  if (!out) return out.err();
  return parse_worktree_list(out.value(), '\0');
}

Result<std::optional<std::string>> find_worktree_for_branch(std::string_view root, std::string_view branch,
                                                            GitRunner& git) {
  auto out = run_git(git, root, worktree_list_args());
  if (!out) return out.err();
  const std::string wanted = std::string(kBranchPrefix) + std::string(branch);
  std::optional<std::string> folder;
  for (std::string_view line : lines_of(out.value(), '\0')) {
    if (starts_with(line, "worktree "))
      folder = std::string(line.substr(9));
    else if (line.empty())
      folder.reset();
    else if (starts_with(line, "branch ") && line.substr(7) == wanted)
      return folder;
  }
  return std::optional<std::string>();
}

}  // namespace tw::git
