/*
 * Finds the edits that stand in the way of an abort by comparing two diffs, the start against the
 * index and the index against the work tree. A path in both is in the way, and so is a staged
 * deletion whose path exists again. refuse_edits_over_staged turns a non-empty list into an error,
 * and a failed Git run is passed on as its own error.
 */
#include "git/operations/reset_blockers.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "core/text.h"
#include "git/named_files.h"

namespace tw::git::operations {

Result<std::vector<std::string>> changed_paths(std::string_view root, GitArgs args, GitRunner& git) {
  auto listed = run_git(git, root, std::move(args));
  if (!listed) return listed.err();
  std::vector<std::string> paths;
  for (std::string_view path : split(listed.value(), '\0'))
    if (!path.empty()) paths.emplace_back(path);
  // set_intersection in edits_over_staged needs this order.
  std::sort(paths.begin(), paths.end());
  return paths;
}

Result<std::vector<std::string>> edits_over_staged(std::string_view root, std::string_view start, GitRunner& git) {
  auto staged =
      run_git(git, root,
              {"diff", "--cached", "-z", "--name-status", "--no-renames", "--no-ext-diff", std::string(start), "--"});
  if (!staged) return staged.err();
  // Pairs of a status letter and a path.
  std::vector<std::string> changed;
  std::vector<std::string> in_the_way;
  const std::vector<std::string_view> fields = split(staged.value(), '\0');
  // "M", "a.txt", "D", "b.txt" gives pairs at 0 and 2; an empty piece after the last NUL has no
  // partner and is left out. The pairing relies on --no-renames, since a rename entry would carry
  // two paths.
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string path(fields[i + 1]);
    if (fields[i] == "U") continue;
    changed.push_back(path);
    // A deletion staged where a file is written again.
    struct stat info {};
    // lstat does not follow links, so a dangling link at the path counts too. The path has left
    // the index, so the second diff would not name it.
    if (fields[i] == "D" && ::lstat((std::string(root) + "/" + path).c_str(), &info) == 0) in_the_way.push_back(path);
  }
  // Only paths in `changed` can be in the way, so the second Git run is spared.
  if (changed.empty()) return in_the_way;
  std::sort(changed.begin(), changed.end());
  // Changed since they were staged: the porcelain diff compares contents, so a file only touched
  // is not one.
  auto edited = changed_paths(root, {"diff", "-z", "--name-only", "--no-renames", "--no-ext-diff", "--"}, git);
  if (!edited) return edited.err();
  std::set_intersection(edited.value().begin(), edited.value().end(), changed.begin(), changed.end(),
                        std::back_inserter(in_the_way));
  // The intersection was appended after the deletions, so the whole list is sorted again; unique
  // drops only neighbouring duplicates.
  std::sort(in_the_way.begin(), in_the_way.end());
  in_the_way.erase(std::unique(in_the_way.begin(), in_the_way.end()), in_the_way.end());
  return in_the_way;
}

Status refuse_edits_over_staged(std::string_view root, std::string_view start, std::string_view operation,
                                std::string_view otherwise, GitRunner& git) {
  auto in_the_way = edits_over_staged(root, start, git);
  if (!in_the_way) return in_the_way.err();
  if (in_the_way.value().empty()) return ok_status();
  return Err(ErrKind::WouldOverwrite,
             fmt::format("No se puede abortar el {0} sin perder lo que cambiaste en {1} después de que se "
                         "preparara. Guarda esos cambios en otro sitio (por ejemplo, en un stash) y vuelve a "
                         "abortar{2}.",
                         operation, git::named_files(in_the_way.value()), otherwise));
}

}  // namespace tw::git::operations
