#include "git/commit_detail.h"

#include "core/text.h"
#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {

std::vector<std::string> parse_commit_parents(std::string_view show_text) {
  auto pieces = split(trim_view(show_text), '\x1f');
  std::vector<std::string> parents;
  if (pieces.size() < 7) return parents;
  for (std::string_view word : split_whitespace(pieces[6])) parents.emplace_back(word);
  return parents;
}

std::optional<CommitDetail> parse_commit_detail(std::string_view show_text, std::string_view file_list_text) {
  std::string_view text = show_text;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  auto pieces = splitn(text, '\x1f', 8);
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

Result<CommitDetail> read_commit_detail_at(const std::string& root, const std::string& commit_hash, GitRunner& git) {
  if (auto valid = validate_commit_hash(commit_hash); !valid) return valid.err();
  auto show = run_git(
      git, root, {"show", "-s", "--no-color", "--format=%H%x1f%h%x1f%s%x1f%an%x1f%ae%x1f%aI%x1f%P%x1f%b", commit_hash});
  if (!show) return show.err();
  std::vector<std::string> parents = parse_commit_parents(show.value());
  GitArgs files_args =
      parents.size() < 2
          ? GitArgs{"-c", "core.quotePath=false", "diff-tree", "--root", "--no-commit-id", "--name-status",
                    "-r", "--find-renames",       commit_hash, "--"}
          : GitArgs{"-c", "core.quotePath=false", "diff",          "--no-ext-diff", "--no-color", "--name-status",
                    "-r", "--find-renames",       parents.front(), commit_hash,     "--"};
  auto files = run_git(git, root, files_args);
  if (!files) return files.err();
  auto detail = parse_commit_detail(show.value(), files.value());
  if (!detail) return Err("Git no devolvió los detalles del commit seleccionado.");
  return std::move(*detail);
}

Result<CommitDetail> read_commit_detail(std::string_view repo_path, const std::string& commit_hash) {
  auto root = resolve_repository_root(repo_path);
  if (!root) return root.err();
  return read_commit_detail_at(root.value(), commit_hash);
}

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

}  // namespace tw::git
