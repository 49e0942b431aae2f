#include "git/working_tree/hunk_patch.h"

#include "core/text.h"
#include "git/index_writes.h"
#include "git/runner.h"
#include "git/validators.h"
#include "git/working_tree/file_target.h"
#include "git/working_tree/patch_paths.h"
#include "git/working_tree/stored_bytes.h"

namespace tw::git {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What every apply run starts with: --whitespace=nowarn applies the chosen lines byte for
// byte, whatever apply.whitespace says (fix or strip would rewrite them, error would refuse).
GitArgs apply_command() { return {"apply", "--whitespace=nowarn", "--recount"}; }

// Hunks reach the interface as UTF-8 text: a file in another encoding comes back with
// U+FFFD in place of its bytes, and applying such a patch would write those into the file.
// The work-tree file and its index and HEAD versions (under the former path too) must be
// valid UTF-8, and the patch may only hold U+FFFD where the file itself does.
Status require_utf8_versions(const CheckedTarget& target, std::string_view patch, GitRunner& git) {
  std::vector<std::optional<std::string>> versions;
  for (const std::string& path : target.pathspecs()) {
    versions.push_back(work_tree_bytes(target.root, path));
    versions.push_back(index_stage_bytes(target.root, 0, path, git));
    versions.push_back(head_bytes(target.root, path, git));
  }
  bool replacement_in_file = false;
  for (const auto& bytes : versions) {
    if (!bytes) continue;
    if (!is_valid_utf8(*bytes))
      return Err(ErrKind::Validation, "Este archivo no está codificado en UTF-8; prepáralo o descártalo entero.");
    if (bytes->find(kReplacement) != std::string::npos) replacement_in_file = true;
  }
  if (!replacement_in_file && patch.find(kReplacement) != std::string_view::npos)
    return Err(ErrKind::Validation, "Este archivo no está codificado en UTF-8; prepáralo o descártalo entero.");
  return ok_status();
}

Status apply_patch(const std::string& root, const FileTarget& target, const std::string& patch, GitArgs args,
                   GitRunner& git) {
  IndexWriteTurn turn(root);
  auto checked = check_file_target(root, target, git);
  if (!checked) return checked.err();
  if (auto valid = validate_hunk_patch(patch); !valid) return valid.err();
  if (auto named = check_patch_paths(patch, checked.value().file_path, checked.value().old_path); !named)
    return named.err();
  if (auto text = require_utf8_versions(checked.value(), patch, git); !text) return text.err();
  auto run = run_git(git, GitCall{std::string(root), args, {}, patch});
  if (!run) return run.err();
  return ok_status();
}

}  // namespace

Status validate_hunk_patch(std::string_view patch) {
  if (trim_view(patch).empty()) return Err(ErrKind::Validation, "El patch del hunk no puede estar vacío.");
  if (patch.find('\0') != std::string_view::npos)
    return Err(ErrKind::Validation, "El patch del hunk contiene un byte NUL no válido.");
  for (std::string_view line : split_lines(patch))
    if (line.size() >= 2 && starts_with(line, "@@")) return ok_status();
  return Err(ErrKind::Validation, "El patch debe contener al menos un hunk @@ válido.");
}

Status apply_file_hunk(const std::string& root, const FileTarget& target, const std::string& patch, bool reverse,
                       GitRunner& git) {
  GitArgs args = apply_command();
  args.push_back("--cached");
  if (reverse) args.push_back("--reverse");
  args.push_back("-");
  return apply_patch(root, target, patch, std::move(args), git);
}

Status discard_file_hunk(const std::string& root, const FileTarget& target, const std::string& patch, GitRunner& git) {
  GitArgs args = apply_command();
  args.insert(args.end(), {"--reverse", "-"});
  return apply_patch(root, target, patch, std::move(args), git);
}

}  // namespace tw::git
