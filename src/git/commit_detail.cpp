/*
 * Builds one commit's record from two Git reads: its description, and the list of files it
 * changed. The number of parents in the description decides which file list is right, since a
 * merge is compared with its first parent. The two texts are parsed into a CommitDetail, which is
 * then written either as a Json value or directly as text, and both writers must give the same
 * keys and values.
 */
#include "git/commit_detail.h"

#include <future>

#include "core/json_text.h"
#include "core/text.h"
#include "git/branches/commit_lookup.h"
#include "git/runner.h"
#include "git/served_command.h"
#include "git/validators.h"

namespace tw::git {

// The parents are the field at index 6, separated by spaces: "a b" gives two entries, and a first
// commit's blank field gives none. Text with fewer than seven fields also gives none, so callers
// then treat the commit as having no parents.
std::vector<std::string> parse_commit_parents(std::string_view show_text) {
  auto pieces = split(trim_view(show_text), '\x1f');
  std::vector<std::string> parents;
  if (pieces.size() < 7) return parents;
  for (std::string_view word : split_whitespace(pieces[6])) parents.emplace_back(word);
  return parents;
}

std::optional<CommitDetail> parse_commit_detail(std::string_view show_text, std::string_view file_list_text) {
  // Just the line ends Git adds are cut, so the spaces inside and at the start of the body
  // survive.
  std::string_view text = show_text;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  // The split stops at eight pieces, so a separator character inside the body stays in the body
  // instead of cutting it short.
  auto pieces = splitn(text, '\x1f', 8);
  // The six fields from the hash to the date are required; a missing parents or body field leaves
  // an empty value.
  if (pieces.size() < 6) return std::nullopt;
  CommitDetail detail;
  detail.hash = trim(pieces[0]);
  detail.short_hash = trim(pieces[1]);
  if (detail.hash.empty() || detail.short_hash.empty()) return std::nullopt;
  detail.subject = trim(pieces[2]);
  detail.author_name = trim(pieces[3]);
  detail.author_email = trim(pieces[4]);
  detail.authored_at = trim(pieces[5]);
  detail.body = pieces.size() == 8 ? std::string(pieces[7]) : "";
  detail.parents = parse_commit_parents(show_text);
  detail.files = parse_name_status(file_list_text);
  return detail;
}

namespace {

// The order of the fields is a contract with the two parsers above, which find them by index. The
// body comes last because it is free text over many lines; -s keeps the patch out of the output.
GitArgs show_args(const std::string& commit_hash) {
  return {"show", "-s", "--no-color", "--format=%H%x1f%h%x1f%s%x1f%an%x1f%ae%x1f%aI%x1f%P%x1f%b", commit_hash};
}

// A commit with one parent or none: its own changes.
GitArgs own_changes_args(const std::string& commit_hash) {
  // --root lists a first commit's files as added, where diff-tree would otherwise print nothing,
  // and --no-commit-id removes the hash line that would come before the list. With core.quotePath
  // off, accented file names arrive as they are and not as escapes.
  return {"-c", "core.quotePath=false", "diff-tree", "--root", "--no-commit-id", "--name-status",
          "-r", "--find-renames",       commit_hash, "--"};
}

// A merge: its changes against the first parent.
GitArgs first_parent_args(const std::string& parent, const std::string& commit_hash) {
  // Naming both commits gives a plain two-sided list, so the files brought in by the merged branch
  // are shown as changes.
  return {"-c", "core.quotePath=false", "diff", "--no-ext-diff", "--no-color", "--name-status",
          "-r", "--find-renames",       parent, commit_hash,     "--"};
}

// The description's error wins when both reads fail, and text that cannot be parsed is reported as
// a Git error.
Result<CommitDetail> detail_of(const Result<std::string>& show, const Result<std::string>& files) {
  if (!show) return show.err();
  if (!files) return files.err();
  auto detail = parse_commit_detail(show.value(), files.value());
  if (!detail) return Err(ErrKind::Git, "Git no devolvió los detalles del commit seleccionado.");
  return std::move(*detail);
}

// The detail of a commit whose hash is valid; Git's failure as it is.
Result<CommitDetail> read_valid_commit_detail(const std::string& root, const std::string& commit_hash, GitRunner& git) {
  if (auto valid = validate_commit_hash(commit_hash); !valid) return valid.err();
  if (git.runs_side_by_side()) {
    // The commit's own changes are read beside its description, on the bet that it is no merge (most commits); a merge
    // then reads its changes against the first parent, and the list read beside is set aside.
    auto own = async_served(std::launch::async, [&] { return run_git(git, root, own_changes_args(commit_hash)); });
    // This read runs on the current thread while the other one is under way. The get() after it
    // waits for that run before either result is used, which matters because its lambda borrows
    // root, commit_hash and git.
    auto show = run_git(git, root, show_args(commit_hash));
    auto files = own.get();
    if (show) {
      std::vector<std::string> parents = parse_commit_parents(show.value());
      // For parents "a b" the list read in parallel is replaced by the changes from "a" to this
      // commit. When the description failed there are no parents to look at, and detail_of returns
      // that failure.
      if (parents.size() >= 2) files = run_git(git, root, first_parent_args(parents.front(), commit_hash));
    }
    return detail_of(show, files);
  }
  // One run at a time, in the order the reads depend on.
  auto show = run_git(git, root, show_args(commit_hash));
  if (!show) return show.err();
  std::vector<std::string> parents = parse_commit_parents(show.value());
  auto files = run_git(
      git, root, parents.size() < 2 ? own_changes_args(commit_hash) : first_parent_args(parents.front(), commit_hash));
  return detail_of(show, files);
}

}  // namespace

Result<CommitDetail> read_commit_detail(const std::string& root, const std::string& commit_hash, GitRunner& git) {
  auto detail = read_valid_commit_detail(root, commit_hash, git);
  // A hash this repository does not hold is missing, not a Git failure; Git's message stays.
  if (!detail) return missing_commit_kind(root, commit_hash, detail.err(), git);
  return detail;
}

// The keys here and in to_json_text must change together, because the two forms stand for the same
// value.
Json to_json(const CommitDetail& detail) {
  Json out = Json::object();
  out["hash"] = detail.hash;
  out["shortHash"] = detail.short_hash;
  Json parents = Json::array();
  for (const auto& parent : detail.parents) parents.push_back(parent);
  out["parents"] = std::move(parents);
  out["subject"] = detail.subject;
  out["body"] = detail.body;
  out["authorName"] = detail.author_name;
  out["authorEmail"] = detail.author_email;
  out["authoredAt"] = detail.authored_at;
  out["files"] = to_json(detail.files);
  return out;
}

std::string to_json_text(const CommitDetail& detail) {
  std::string out;
  // A size estimate so that the text seldom has to grow: two parents and one file with a 10-byte
  // path and no old path give 512 + 86 + 58 = 656, plus the subject and body. Escaped characters
  // can exceed it, which costs a reallocation and not correctness.
  std::size_t size = 512 + detail.subject.size() + detail.body.size() + detail.parents.size() * 43;
  for (const ChangedFile& file : detail.files)
    size += 48 + file.path.size() + (file.old_path ? file.old_path->size() : 0);
  out.reserve(size);
  JsonWriter json(out);
  json.begin_object()
      .key("hash")
      .string(detail.hash)
      .key("shortHash")
      .string(detail.short_hash)
      .key("parents")
      .strings(detail.parents)
      .key("subject")
      .string(detail.subject)
      .key("body")
      .string(detail.body)
      .key("authorName")
      .string(detail.author_name)
      .key("authorEmail")
      .string(detail.author_email)
      .key("authoredAt")
      .string(detail.authored_at)
      .key("files")
      .begin_array();
  // The file fields are spelled out here, while to_json leaves them to the list's own overload; a
  // new field in that overload has to be added here as well.
  for (const ChangedFile& file : detail.files) {
    json.begin_object()
        .key("path")
        .string(file.path)
        .key("oldPath")
        .optional_string(file.old_path)
        .key("status")
        .string(file.status)
        .end_object();
  }
  json.end_array().end_object();
  return out;
}

}  // namespace tw::git
