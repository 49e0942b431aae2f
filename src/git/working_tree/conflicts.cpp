#include "git/working_tree/conflicts.h"

#include "git/runner.h"
#include "git/text.h"
#include "git/validators.h"
#include "git/working_tree/conflict_file.h"

namespace tw::git {
namespace {

// Unmerged entries of exactly this path. A folder's path would otherwise match every
// conflicted file inside it, and taking a side would then overwrite them all.
Status require_conflict(const std::string& root, const std::string& path) {
  auto listed = run_git(root, {"ls-files", "-u", "-z", "--", path});
  if (!listed) return Err(listed.error());
  for (std::string_view record : split(listed.value(), '\0')) {
    std::size_t tab = record.find('\t');
    if (tab != std::string_view::npos && record.substr(tab + 1) == path) return ok_status();
  }
  return Err("El archivo seleccionado ya no tiene un conflicto pendiente.");
}

std::optional<std::string> read_conflict_stage(const std::string& root, int stage, const std::string& path) {
  auto shown = run_git(root, {"show", ":" + std::to_string(stage) + ":" + path});
  if (!shown) return std::nullopt;
  return std::move(shown).value();
}

Result<std::string> checked_root(const std::string& repo_path, const std::string& file_path) {
  auto root = resolve_repository_root(repo_path);
  if (!root) return Err(root.error());
  if (auto relative = validate_relative_path(file_path); !relative) return Err(relative.error());
  if (file_path.find('\0') != std::string::npos) return Err("El archivo seleccionado no tiene una ruta válida.");
  return root;
}

}  // namespace

Json to_json(const ConflictVersions& versions) {
  Json out = Json::object();
  out["path"] = versions.path;
  out["base"] = optional_json(versions.base);
  out["ours"] = optional_json(versions.ours);
  out["theirs"] = optional_json(versions.theirs);
  out["result"] = optional_json(versions.result);
  return out;
}

Result<ConflictVersions> get_conflict_versions(const std::string& repo_path, const std::string& file_path) {
  auto root = checked_root(repo_path, file_path);
  if (!root) return Err(root.error());
  if (auto pending = require_conflict(root.value(), file_path); !pending) return Err(pending.error());
  ConflictVersions versions;
  versions.path = file_path;
  versions.base = read_conflict_stage(root.value(), 1, file_path);
  versions.ours = read_conflict_stage(root.value(), 2, file_path);
  versions.theirs = read_conflict_stage(root.value(), 3, file_path);
  if (auto text = read_conflict_file(root.value(), file_path)) versions.result = std::move(text).value();
  return versions;
}

Status resolve_conflict(const std::string& repo_path, const std::string& file_path, const std::string& side) {
  auto root = checked_root(repo_path, file_path);
  if (!root) return Err(root.error());
  if (side != "ours" && side != "theirs") return Err("La versión de conflicto seleccionada no es válida.");
  if (auto pending = require_conflict(root.value(), file_path); !pending) return Err(pending.error());
  auto run = run_git(root.value(), {"checkout", "--" + side, "--", file_path});
  if (!run) return Err(run.error());
  return ok_status();
}

Status write_conflict_result(const std::string& repo_path, const std::string& file_path, const std::string& content) {
  auto root = checked_root(repo_path, file_path);
  if (!root) return Err(root.error());
  if (auto pending = require_conflict(root.value(), file_path); !pending) return Err(pending.error());
  return write_conflict_file(root.value(), file_path, content);
}

}  // namespace tw::git
