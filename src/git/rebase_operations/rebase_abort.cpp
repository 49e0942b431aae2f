#include "git/rebase_operations/rebase_abort.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "git/rebase_operations/rebase_state_files.h"

namespace tw::git::rebases {
namespace {

// The paths of the starting commit `start` that the index does not hold (Git's own order).
std::vector<std::string> missing_from_index(std::string_view folder, const std::string& start, GitRunner& git) {
  std::vector<std::string> paths;
  auto listed = run_git(git, folder,
                        {"diff", "--cached", "--name-only", "-z", "--no-renames", "--diff-filter=D", "--no-ext-diff",
                         "--no-textconv", start, "--"});
  if (!listed) return paths;
  for (std::string_view path : split(listed.value(), '\0'))
    if (!path.empty()) paths.emplace_back(path);
  return paths;
}

// The contents the rebase's own commits (those from `onto` to `start`, and `start` itself) give
// `path`, as blob names.
std::vector<std::string> blobs_of_rebase(std::string_view folder, const std::string& onto, const std::string& start,
                                         const std::string& path, GitRunner& git) {
  std::vector<std::string> blobs;
  GitArgs args = {"log", "--format=", "--raw", "-z", "--no-abbrev", "--no-renames", start};
  if (!onto.empty()) args.push_back("^" + onto);
  args.insert(args.end(), {"--", path});
  if (auto log = run_git(git, folder, args)) {
    // Each change is ":mode mode blob blob status" then its path, NUL-separated.
    for (std::string_view field : split(log.value(), '\0')) {
      if (field.empty() || field.front() != ':') continue;
      const std::vector<std::string_view> words = split_whitespace(field);
      if (words.size() >= 4) blobs.emplace_back(words[3]);
    }
  }
  if (auto at_start = run_git(git, folder, {"rev-parse", "-q", "--verify", start + ":" + path}))
    blobs.push_back(trim_git_output(at_start.value()));
  return blobs;
}

// Whether every folder from `folder` down to the one holding `path` is a folder, not a link.
bool no_link_on_the_way(std::string_view folder, const std::string& path) {
  std::string at(folder);
  const std::vector<std::string_view> parts = split(path, '/');
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].empty() || parts[i] == "." || parts[i] == "..") return false;
    at += "/" + std::string(parts[i]);
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

// Whether the work tree's file at `path` (a regular file, not through a link) holds one of `blobs`.
bool holds_one_of(std::string_view folder, const std::string& path, const std::vector<std::string>& blobs,
                  GitRunner& git) {
  const std::string file = std::string(folder) + "/" + path;
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || blobs.empty()) return false;
  if (!no_link_on_the_way(folder, path)) return false;
  auto hashed = run_git(git, folder, {"hash-object", "--path=" + path, "--", file});
  if (!hashed) return false;
  const std::string blob = trim_git_output(hashed.value());
  return std::find(blobs.begin(), blobs.end(), blob) != blobs.end();
}

// Removes the files Git wrote for a step it never finished, where the abort's reset would put
// the starting commit's files. True when one was removed.
bool remove_files_git_wrote(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return false;
  const auto start = read_state_line(*state, "orig-head");
  if (!start) return false;
  const std::string onto = read_state_line(*state, "onto").value_or("");
  bool removed = false;
  for (const std::string& path : missing_from_index(folder, *start, git)) {
    if (!holds_one_of(folder, path, blobs_of_rebase(folder, onto, *start, path, git), git)) continue;
    removed = ::unlink((std::string(folder) + "/" + path).c_str()) == 0 || removed;
  }
  return removed;
}

}  // namespace

Result<std::string> abort_git_rebase(std::string_view folder, GitRunner& git) {
  auto aborted = run_git(git, folder, {"rebase", "--abort"});
  if (!aborted && aborted.err().kind == ErrKind::WouldOverwrite && remove_files_git_wrote(folder, git))
    aborted = run_git(git, folder, {"rebase", "--abort"});
  return trim_git_output(std::move(aborted));
}

}  // namespace tw::git::rebases
