/*
 * Returns a submodule to the commit its parent's index records, then checks that nothing is left
 * changed inside it. The index is read through one exact-path lookup, which also tells callers
 * whether a path is a submodule at all. The checkout comes first and the inner status last, so
 * success means both that the commit matches and that the status is empty.
 */
#include "git/working_tree/submodule_discard.h"

#include <optional>

#include "core/text.h"

namespace tw::git {
namespace {

// The object the index records at exactly this path, with its mode.
struct IndexEntry {
  std::string mode;
  std::string object;
};

std::optional<IndexEntry> index_entry(const std::string& root, const std::string& path, GitRunner& git) {
  auto listed = run_git(git, root, {"ls-files", "-s", "-z", "--", path});
  if (!listed) return std::nullopt;
  // A record looks like "160000 <object> 0", a tab, then the path. "-z" keeps unusual characters
  // in the path unquoted, which the byte-for-byte comparison relies on.
  for (std::string_view record : split(listed.value(), '\0')) {
    std::size_t tab = record.find('\t');
    // A pathspec naming a folder lists the entries beneath it too, so only the exact path is
    // accepted.
    if (tab == std::string_view::npos || record.substr(tab + 1) != path) continue;
    auto fields = split_whitespace(record.substr(0, tab));
    if (fields.size() >= 2) return IndexEntry{std::string(fields[0]), std::string(fields[1])};
  }
  return std::nullopt;
}

// A failed lookup gives an empty string, which differs from any recorded object and so sends
// discard_submodule on to the update.
std::string checked_out_commit(const std::string& folder, GitRunner& git) {
  auto head = run_git(git, folder, {"rev-parse", "--verify", "-q", "HEAD"});
  return head ? trim(head.value()) : std::string();
}

}  // namespace

bool is_submodule_entry(const std::string& root, const std::string& path, GitRunner& git) {
  auto entry = index_entry(root, path, git);
  return entry && entry->mode == "160000";
}

Status discard_submodule(const CheckedTarget& target, GitRunner& git) {
  const std::string& path = target.file_path;
  const std::string folder = target.root + "/" + path;
  auto recorded = index_entry(target.root, path, git);
  if (!recorded) return Err(ErrKind::NotFound, "El submódulo «" + path + "» ya no está en el índice.");
  // When the commit already matches, the update is skipped and only the status check below
  // decides.
  if (checked_out_commit(folder, git) != recorded->object) {
    // "--checkout" overrides any update mode configured for the submodule (a rebase, a
    // merge or a command of the configuration's own), and "--no-fetch" keeps it local.
    auto updated = run_git(git, target.root, {"submodule", "update", "--no-fetch", "--checkout", "--", path});
    if (!updated)
      return updated.err().explained("No se pudo devolver el submódulo «" + path + "» a su commit registrado (" +
                                         recorded->object.substr(0, 7) +
                                         "). Revisa sus cambios o trae ese commit desde su propio repositorio.",
                                     updated.err().original_text());
    // `git submodule update` can succeed without touching a submodule that is not initialised, so
    // HEAD is read again instead of relying on the exit status.
    if (checked_out_commit(folder, git) != recorded->object)
      return Err(ErrKind::Git, "Git no devolvió el submódulo «" + path + "» a su commit registrado (" +
                                   recorded->object.substr(0, 7) + "); ¿está inicializado?");
  }
  // The explicit "normal" overrides a status.showUntrackedFiles setting that would hide new files.
  auto inside = run_git(git, folder, {"status", "--porcelain", "--untracked-files=normal"});
  if (!inside) return inside.err();
  if (!trim(inside.value()).empty())
    return Err(ErrKind::Validation,
               "El submódulo «" + path +
                   "» tiene cambios o archivos nuevos dentro de su carpeta; Tarnwick no los descarta desde este "
                   "repositorio. Ábrelo como repositorio para revisarlos.");
  return ok_status();
}

}  // namespace tw::git
