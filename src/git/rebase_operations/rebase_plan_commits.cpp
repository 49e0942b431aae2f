#include "git/rebase_operations/rebase_plan_commits.h"

#include "core/text.h"
#include "git/runner.h"

namespace tw::git::rebases {
namespace {

constexpr std::size_t kPlanCommitFields = 7;
constexpr const char* kIncomplete = "Git devolvió metadatos de commit incompletos para el rebase interactivo.";

}  // namespace

Json to_json(const RebasePlanCommit& commit) {
  Json out = Json::object();
  out["hash"] = commit.hash;
  out["shortHash"] = commit.short_hash;
  out["subject"] = commit.subject;
  out["authorName"] = commit.author_name;
  out["authorEmail"] = commit.author_email;
  out["authoredAt"] = commit.authored_at;
  out["message"] = commit.message;
  return out;
}

Json to_json(const InteractiveRebasePreview& preview) {
  Json commits = Json::array();
  for (const RebasePlanCommit& commit : preview.commits) commits.push_back(to_json(commit));
  Json out = Json::object();
  out["preview"] = to_json(preview.preview);
  out["commits"] = std::move(commits);
  return out;
}

const std::vector<std::string>& plan_commit_log_args() {
  static const std::vector<std::string> args = {
      "log", "-z", "--no-color", "--reverse", "--topo-order", "--format=%H%x00%h%x00%an%x00%ae%x00%aI%x00%s%x00%B"};
  return args;
}

Result<std::vector<RebasePlanCommit>> parse_plan_commits(std::string_view output) {
  std::vector<RebasePlanCommit> commits;
  if (output.empty()) return commits;
  if (output.back() == '\0') output.remove_suffix(1);
  std::vector<std::string_view> fields = split(output, '\0');
  if (fields.size() % kPlanCommitFields != 0) return Err(ErrKind::Git, kIncomplete);
  for (std::size_t i = 0; i < fields.size(); i += kPlanCommitFields) {
    std::string_view message = fields[i + 6];
    while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    commits.push_back(RebasePlanCommit{std::string(fields[i]), std::string(fields[i + 1]), std::string(fields[i + 5]),
                                       std::string(fields[i + 2]), std::string(fields[i + 3]),
                                       std::string(fields[i + 4]), std::string(message)});
  }
  return commits;
}

Result<std::vector<RebasePlanCommit>> read_replayed_commits(std::string_view root, std::string_view source,
                                                            std::string_view base, GitRunner& git) {
  // One Git run for the whole range.
  std::vector<std::string> args = plan_commit_log_args();
  for (std::string& arg : replayed_commits_args(base, source)) args.push_back(std::move(arg));
  args.push_back("--");
  auto listed = run_git(git, root, args);
  if (!listed) return listed.err();
  return parse_plan_commits(listed.value());
}

Result<InteractiveRebasePreview> list_rebase_commits(std::string_view root, std::string_view source,
                                                     std::string_view base, GitRunner& git) {
  auto analysed = analyze_rebase(root, source, base, git);
  if (!analysed) return analysed.err();
  InteractiveRebasePreview answer{std::move(analysed).value(), {}};
  if (!answer.preview.can_rebase) return answer;
  auto commits = read_replayed_commits(root, source, base, git);
  if (!commits) return commits.err();
  answer.commits = std::move(commits).value();
  return answer;
}

}  // namespace tw::git::rebases
