/*
 * Decides from path names alone, without touching the disk, whether a change matters. Both path
 * checks split the path below the root into components and judge the first one or two; an event
 * passes if it is not a mere access and at least one of its paths is relevant.
 */
#include "watcher/change_filter.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tw::watcher {
namespace {

constexpr std::array<std::string_view, 10> kRelevantGitEntries = {
    "HEAD",        "refs",        "logs",         "config",       "MERGE_HEAD",
    "packed-refs", "REBASE_HEAD", "rebase-merge", "rebase-apply", "CHERRY_PICK_HEAD"};
constexpr std::array<std::string_view, 3> kOutputFolders = {"dist", "output", "node_modules"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The path below root as components ("" for root itself); the whole path when outside.
std::vector<std::string_view> components_below(std::string_view root, std::string_view path, std::string& scratch) {
  std::string_view rel = path;
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  // The match must end at a component boundary: with root "/repo", "/repo/a" becomes "/a", while
  // "/repo2/a" is outside and stays whole.
  if (path.substr(0, root.size()) == root && (path.size() == root.size() || path[root.size()] == '/' || root == "/"))
    rel = path.substr(root.size());
  // The returned views point into scratch, so the caller must keep it alive and unchanged while
  // using them.
  scratch.assign(rel);
  std::replace(scratch.begin(), scratch.end(), '\\', '/');
  std::vector<std::string_view> parts;
  std::string_view rest = scratch;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

bool is_relevant_path(std::string_view root, std::string_view path) {
  std::string scratch;
  auto parts = components_below(root, path, scratch);
  // A change reported on the root itself counts as relevant.
  if (parts.empty()) return true;
  if (parts[0] == ".git") return parts.size() > 1 && listed(kRelevantGitEntries, parts[1]);
  // Only the first component is compared: "dist/a.js" is ignored, but "src/dist/a.js" stays
  // relevant.
  if (listed(kOutputFolders, parts[0])) return false;
  if (parts[0] == kShellProjectFolder && parts.size() > 1 && parts[1] == "target") return false;
  return true;
}

bool folder_worth_watching(std::string_view root, std::string_view folder) {
  std::string scratch;
  auto parts = components_below(root, folder, scratch);
  // The ".git" folder itself is not relevant, but some of its entries are.
  if (parts.size() == 1 && parts[0] == ".git") return true;
  return is_relevant_path(root, folder);
}

bool is_relevant_event(std::string_view root, const platform::FileEvent& event) {
  if (event.kind == platform::FileEventKind::Access) return false;
  // One relevant path is enough, so an event naming several paths passes even if the others are
  // ignored.
  for (const std::string& path : event.paths)
    if (is_relevant_path(root, path)) return true;
  return false;
}

}  // namespace tw::watcher
