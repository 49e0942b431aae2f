#include "git/working_tree/hunk_patch.h"

#include "git/runner.h"
#include "git/text.h"
#include "git/validators.h"

namespace tw::git {
namespace {

Status apply_patch(const FileTarget& target, const std::string& patch, GitArgs args) {
  auto root = resolve_repository_root(target.repo_path);
  if (!root) return Err(root.error());
  // The patch names its files itself; the paths are only checked.
  auto paths = collect_pathspecs(target.file_path, target.old_path);
  if (!paths) return Err(paths.error());
  if (auto valid = validate_hunk_patch(patch); !valid) return Err(valid.error());
  auto run = run_git_with_stdin(root.value(), args, patch);
  if (!run) return Err(run.error());
  return ok_status();
}

}  // namespace

Status validate_hunk_patch(std::string_view patch) {
  if (trim_view(patch).empty()) return Err("El patch del hunk no puede estar vacío.");
  if (patch.find('\0') != std::string_view::npos) return Err("El patch del hunk contiene un byte NUL no válido.");
  for (std::string_view line : split_lines(patch))
    if (line.size() >= 2 && starts_with(line, "@@")) return ok_status();
  return Err("El patch debe contener al menos un hunk @@ válido.");
}

Status apply_file_hunk(const FileTarget& target, const std::string& patch, bool reverse) {
  GitArgs args = {"apply", "--recount", "--cached"};
  if (reverse) args.push_back("--reverse");
  args.push_back("-");
  return apply_patch(target, patch, std::move(args));
}

Status discard_file_hunk(const FileTarget& target, const std::string& patch) {
  return apply_patch(target, patch, {"apply", "--recount", "--reverse", "-"});
}

}  // namespace tw::git
