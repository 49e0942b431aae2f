/*
 * Shows the versions of a conflicted file, writes a chosen side or an edited result to the work
 * tree, and checks for leftover markers before staging. Reading the versions, taking a side and
 * saving a result each validate the path and then ask Git whether that exact path is still
 * unmerged. The two that write hold an IndexWriteTurn across both the question and the write.
 * Staging is a separate, later step: unless the user confirmed the markers, it first searches the
 * files Git still lists as unmerged.
 */
#include "git/working_tree/conflicts.h"

#include "core/text.h"
#include "git/index_writes.h"
#include "git/runner.h"
#include "git/validators.h"
#include "git/working_tree/conflict_file.h"
#include "git/working_tree/conflict_markers.h"
#include "git/working_tree/file_target.h"
#include "git/working_tree/magic_pathspecs.h"
#include "git/working_tree/stored_bytes.h"

namespace tw::git {
namespace {

// Unmerged entries of exactly this path. A folder's path would otherwise match every
// conflicted file inside it, and taking a side would then overwrite them all.
Status require_conflict(const std::string& root, const std::string& path, GitRunner& git) {
  // Git prints one record per stage: mode, hash and stage number, then a tab and the path. With -z
  // the records end in NUL and unusual names arrive unquoted, so the path can be compared byte for
  // byte.
  auto listed = run_git(git, root, {"ls-files", "-u", "-z", "--", path});
  if (!listed) return listed.err();
  for (std::string_view record : split(listed.value(), '\0')) {
    std::size_t tab = record.find('\t');
    if (tab != std::string_view::npos && record.substr(tab + 1) == path) return ok_status();
  }
  return Err(ErrKind::NotFound, "El archivo seleccionado ya no tiene un conflicto pendiente.");
}

constexpr const char* kNotText =
    "Este archivo en conflicto no es texto UTF-8; Tarnwick no puede guardar un resultado editado. "
    "Elige una de las versiones completas.";

// Stage 1, 2 and 3 as Git stores them; none where a stage does not exist.
struct StageBytes {
  // Index 0 is stage 1 (base), index 1 is stage 2 (ours) and index 2 is stage 3 (theirs).
  std::optional<std::string> stage[3];
  bool all_text() const {
    for (const auto& bytes : stage)
      if (bytes && !is_plain_text(*bytes)) return false;
    return true;
  }
};

StageBytes read_stages(const std::string& root, const std::string& path, GitRunner& git) {
  StageBytes stages;
  for (int number = 1; number <= 3; ++number) stages.stage[number - 1] = index_stage_bytes(root, number, path, git);
  return stages;
}

std::optional<std::string> as_text(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  // The lossy text is for display; whether an edited result may be saved is judged on the raw
  // bytes by all_text().
  return decode_utf8_lossy(*bytes);
}

// An empty result is only saved when it loses nothing: the file is already empty or gone,
// or one of the versions really is empty.
bool empty_result_allowed(const StageBytes& stages, const std::optional<std::string>& current) {
  if (!current || current->empty()) return true;
  for (const auto& bytes : stages.stage)
    if (bytes && bytes->empty()) return true;
  return false;
}

// The paths of the unmerged entries in `ls-files -u -z` output, each once, in Git's order.
std::vector<std::string> unmerged_paths(std::string_view listing) {
  std::vector<std::string> paths;
  for (std::string_view record : split(listing, '\0')) {
    std::size_t tab = record.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string path(record.substr(tab + 1));
    // Git lists the stages of one path next to each other, so comparing with the last entry is
    // enough: three records for "a.txt" give one path.
    if (paths.empty() || paths.back() != path) paths.push_back(std::move(path));
  }
  return paths;
}

// The first of the conflicted paths whose work-tree file still holds markers is refused. A file
// that is gone, is no regular file or holds NUL bytes (Git writes no markers into those) passes.
Status refuse_left_markers(std::string_view root, const std::vector<std::string>& paths, GitRunner& git) {
  for (const std::string& path : paths) {
    auto bytes = read_conflict_bytes(root, path, git);
    // A read error is skipped like a missing file, so this function refuses only on markers it has
    // actually found.
    if (!bytes || !bytes.value() || bytes.value()->find('\0') != std::string::npos) continue;
    std::vector<MarkerBlock> blocks = find_conflict_markers(*bytes.value());
    if (!blocks.empty()) return Err(ErrKind::ConflictMarkers, left_markers_sentence(path, blocks));
  }
  return ok_status();
}

Status check_conflict_path(const std::string& root, const std::string& file_path, GitRunner& git) {
  if (auto relative = validate_relative_path(file_path); !relative) return relative.err();
  if (file_path.find('\0') != std::string::npos)
    return Err(ErrKind::Validation, "El archivo seleccionado no tiene una ruta válida.");
  return validate_work_tree_path(root, file_path, git);
}

}  // namespace

Json to_json(const ConflictVersions& versions) {
  Json out = Json::object();
  out["path"] = versions.path;
  out["base"] = optional_json(versions.base);
  out["ours"] = optional_json(versions.ours);
  out["theirs"] = optional_json(versions.theirs);
  out["result"] = optional_json(versions.result);
  out["isText"] = versions.is_text;
  return out;
}

Result<ConflictVersions> get_conflict_versions(const std::string& root, const std::string& file_path, GitRunner& git) {
  if (auto valid = check_conflict_path(root, file_path, git); !valid) return valid.err();
  if (auto pending = require_conflict(root, file_path, git); !pending) return pending.err();
  ConflictVersions versions;
  versions.path = file_path;
  StageBytes stages = read_stages(root, file_path, git);
  versions.base = as_text(stages.stage[0]);
  versions.ours = as_text(stages.stage[1]);
  versions.theirs = as_text(stages.stage[2]);
  versions.is_text = stages.all_text();
  auto current = read_conflict_bytes(root, file_path, git);
  // A failed read does not fail the call; it leaves `result` unset and is_text as the stages
  // decided it.
  if (current && current.value() && !is_plain_text(*current.value())) versions.is_text = false;
  if (current && current.value() && is_valid_utf8(*current.value())) versions.result = std::move(*current.value());
  return versions;
}

Status resolve_conflict(const std::string& root, const std::string& file_path, const std::string& side,
                        GitRunner& git) {
  if (auto valid = check_conflict_path(root, file_path, git); !valid) return valid.err();
  // The side becomes part of a Git option below, so only these two words may pass.
  if (side != "ours" && side != "theirs")
    return Err(ErrKind::Validation, "La versión de conflicto seleccionada no es válida.");
  // Taken before the conflict is looked up and held until return, so the lookup and the checkout
  // belong to the same turn.
  IndexWriteTurn turn(root);
  if (auto pending = require_conflict(root, file_path, git); !pending) return pending.err();
  // Checkout with a side writes that stage to the work tree and keeps the unmerged entries. Git
  // fails when that side has no version of the file, and the error is passed on.
  auto run = run_git(git, root, {"checkout", "--" + side, "--", file_path});
  if (!run) return run.err();
  return ok_status();
}

Status write_conflict_result(const std::string& root, const std::string& file_path, const std::string& content,
                             GitRunner& git) {
  if (auto valid = check_conflict_path(root, file_path, git); !valid) return valid.err();
  IndexWriteTurn turn(root);
  if (auto pending = require_conflict(root, file_path, git); !pending) return pending.err();
  auto current = read_conflict_bytes(root, file_path, git);
  // An unreadable file stops the save, unlike in get_conflict_versions; a missing one is an empty
  // optional and goes on.
  if (!current) return current.err();
  StageBytes stages = read_stages(root, file_path, git);
  // One version that is not text is enough to refuse, even when the work-tree file itself is text
  // or gone.
  if ((current.value() && !is_plain_text(*current.value())) || !stages.all_text())
    return Err(ErrKind::Validation, kNotText);
  // With stages "a", "" and "b" an empty result is accepted; with "a", "c" and "b" and content in
  // the work-tree file it is refused.
  if (content.empty() && !empty_result_allowed(stages, current.value()))
    return Err(ErrKind::Validation,
               "El resultado está vacío y el archivo en conflicto no lo está; escribe el resultado o usa una "
               "de las versiones antes de guardar.");
  return write_conflict_file(root, file_path, content, git);
}

Status stage_resolved_file(const std::string& root, const FileTarget& target, bool markers_confirmed, GitRunner& git) {
  // Confirmation skips the marker search and the target check made for it; stage_file runs in both
  // cases.
  if (!markers_confirmed) {
    auto checked = check_file_target(root, target, git);
    if (!checked) return checked.err();
    // The target may carry the old path of a rename, so the listing covers one or two paths.
    auto listed = run_git(git, checked.value().root, [&] {
      GitArgs args{"ls-files", "-u", "-z", "--"};
      for (const std::string& path : checked.value().pathspecs()) args.push_back(path);
      return args;
    }());
    if (!listed) return listed.err();
    if (auto left = refuse_left_markers(checked.value().root, unmerged_paths(listed.value()), git); !left) return left;
  }
  return stage_file(root, target, git);
}

Status refuse_left_markers_under(std::string_view root, const std::string& pathspec, GitRunner& git) {
  // The pathspec's magic must be interpreted here, hence run_git_with_magic. The listing can name
  // many files, and the first one with markers supplies the error.
  auto listed = run_git_with_magic(git, root, {"ls-files", "-u", "-z", "--", pathspec});
  if (!listed) return listed.err();
  return refuse_left_markers(root, unmerged_paths(listed.value()), git);
}

}  // namespace tw::git
