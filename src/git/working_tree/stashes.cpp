#include "git/working_tree/stashes.h"

#include <optional>

#include "core/text.h"
#include "git/index_writes.h"
#include "git/runner.h"
#include "git/validators.h"
#include "git/working_tree/index_copy.h"
#include "git/working_tree/magic_pathspecs.h"
#include "git/working_tree/text_rules.h"

namespace tw::git {
namespace {

// The entry is in the list. Git would read a number past the end as a date and pick the
// oldest entry instead (or, dropping, answer "Dropped" and drop nothing).
Status require_stash_entry(const std::string& root, const std::string& reference, GitRunner& git) {
  auto listed = run_git(git, root, {"stash", "list", "--format=%H"});
  if (!listed) return listed.err();
  std::size_t count = 0;
  for (std::string_view line : split_lines(listed.value()))
    if (!trim_view(line).empty()) ++count;
  std::string_view digits(reference);
  digits = digits.substr(7, digits.size() - 8);  // between "stash@{" and "}"
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  auto index = parse_u64(digits);
  if (!index || *index >= count) return Err(ErrKind::NotFound, "El stash " + reference + " ya no existe.");
  return ok_status();
}

// Git refuses, before it changes anything, a stash whose staged part no longer applies to the
// index ("conflicts in index. Try without --index."): said in the user's words, with Git's
// text as the detail, under its own kind so the interface can offer applying it without
// restoring the staged part.
Err staged_part_refusal(const std::string& reference, const Err& failure) {
  if (failure.git_stderr.find("conflicts in index") == std::string::npos) return failure;
  return failure.with_kind(ErrKind::StashIndexConflict)
      .explained("La parte preparada de " + reference +
                     " choca con el estado actual del índice y Git no aplicó nada. El stash se conserva.",
                 failure.original_text());
}

// `git stash apply` or `pop`, with "--index" when the staged part is restored.
GitArgs applying_command(const char* verb, bool restore_index) {
  return restore_index ? stash_command({verb, "--index"}) : stash_command({verb});
}

// Applying with "--index" can fail after Git has already rewritten the index (for example
// when a file with staged and unstaged changes is in the way), which drops what was staged.
// A failure that left no conflict to resolve puts the index back as it was; one that left
// conflicts is told by `conflicted` (Git's own words only say the index was not restored), with
// Git's text as the detail.
Result<std::string> apply_keeping_index(const std::string& root, const std::string& reference, GitArgs args,
                                        std::string_view conflicted, GitRunner& git) {
  if (auto valid = validate_stash_reference(reference); !valid) return valid.err();
  IndexWriteTurn turn(root);
  auto index = repository_index_path(root, git);
  if (!index) return index.err();
  std::optional<std::string> snapshot;
  if (auto copy = copy_index_beside(index.value())) snapshot = std::move(copy).value();
  args.push_back(reference);
  auto run = trim_git_output(run_git_with_magic(git, root, args));
  if (!snapshot) return run;
  auto unmerged = run_git(git, root, {"ls-files", "-u"});
  if (run || !unmerged || !unmerged.value().empty()) {
    remove_index_copy(*snapshot);
    if (!run && unmerged && !unmerged.value().empty())
      return run.err().with_kind(ErrKind::Conflict).explained(std::string(conflicted), run.err().original_text());
    return run;
  }
  return staged_part_refusal(reference, put_index_back(*snapshot, index.value(), run.err()));
}

}  // namespace

GitArgs stash_command(std::initializer_list<std::string> rest) {
  GitArgs args = {"-c", "apply.whitespace=nowarn", "stash"};
  args.insert(args.end(), rest);
  return args;
}

Json to_json(const StashEntry& entry) {
  Json out = Json::object();
  out["reference"] = entry.reference;
  out["message"] = entry.message;
  return out;
}

Status validate_stash_reference(std::string_view reference) {
  constexpr std::string_view kPrefix = "stash@{";
  bool ok = reference.size() > kPrefix.size() + 1 && starts_with(reference, kPrefix) && reference.back() == '}';
  for (std::size_t i = kPrefix.size(); ok && i + 1 < reference.size(); ++i)
    if (reference[i] < '0' || reference[i] > '9') ok = false;
  if (!ok) return Err(ErrKind::Validation, "La referencia del stash no es válida.");
  return ok_status();
}

std::vector<StashEntry> parse_stash_entries(std::string_view output) {
  std::vector<StashEntry> entries;
  for (std::string_view line : split_lines(output)) {
    std::size_t separator = line.find('\x1f');
    if (separator == std::string_view::npos) continue;
    std::string reference = trim(line.substr(0, separator));
    if (reference.empty()) continue;
    entries.push_back({std::move(reference), trim(line.substr(separator + 1))});
  }
  return entries;
}

Result<std::vector<StashEntry>> list_stashes(const std::string& root, GitRunner& git) {
  auto run = run_git(git, root, {"stash", "list", "--pretty=format:%gd%x1f%gs"});
  if (!run) return run.err();
  return parse_stash_entries(run.value());
}

Result<std::string> create_stash(const std::string& root, const std::string& message, GitRunner& git) {
  std::string text = trim(message);
  switch (check_message(text, 200)) {
    case MessageCheck::Empty:
      return Err(ErrKind::Validation, "Escribe un mensaje para guardar el stash.");
    case MessageCheck::TooLong:
      return Err(ErrKind::Validation, "El mensaje del stash no puede superar 200 caracteres.");
    case MessageCheck::Ok:
      break;
  }
  IndexWriteTurn turn(root);
  return trim_git_output(run_git_with_magic(git, root, {"stash", "push", "--include-untracked", "-m", text}));
}

Result<std::string> apply_stash(const std::string& root, const std::string& reference, bool restore_index,
                                GitRunner& git) {
  return apply_keeping_index(root, reference, applying_command("apply", restore_index),
                             "Git aplicó el stash con conflictos: resuelve los archivos en conflicto en «Cambios». "
                             "El stash sigue en la lista.",
                             git);
}

Result<std::string> pop_stash(const std::string& root, const std::string& reference, bool restore_index,
                              GitRunner& git) {
  return apply_keeping_index(root, reference, applying_command("pop", restore_index),
                             "Git aplicó el stash con conflictos y lo dejó en la lista: resuelve los archivos en "
                             "conflicto en «Cambios» y elimina el stash cuando ya no lo necesites.",
                             git);
}

// Git answers "Dropped" even for an index past the end of the list (it drops nothing, or
// another entry); the entry is checked first, and the answer must name it.
Result<std::string> drop_stash(const std::string& root, const std::string& reference, GitRunner& git) {
  if (auto valid = validate_stash_reference(reference); !valid) return valid.err();
  IndexWriteTurn turn(root);
  if (auto entry = require_stash_entry(root, reference, git); !entry) return entry.err();
  auto run = trim_git_output(run_git_with_magic(git, root, {"stash", "drop", reference}));
  if (run && run.value().find(reference) == std::string::npos)
    return Err(ErrKind::Git, "Git no confirmó que se eliminara " + reference + ": " + run.value());
  return run;
}

}  // namespace tw::git
