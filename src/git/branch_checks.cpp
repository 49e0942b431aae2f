/*
 * Turns Git's tab-separated branch listing into sorted records and checks remote and remote-branch
 * names for the commands that take them. Parsing reads one line at a time, hands the tracking
 * field to a reader of its own and sorts at the end. The name checks refuse plain textual faults
 * first and run Git only for what is left. The remote-branch check splits its text, passes each
 * half through its own check and then looks for the reference.
 */
#include "git/branch_checks.h"

#include <algorithm>

#include "core/text.h"
#include "git/branches/lower_case.h"
#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {
namespace {

// Reads text such as "[ahead 2, behind 1]": the brackets go, the rest is split at the comma and
// each item is trimmed, giving ahead 2 and behind 1. "[gone]" sets only upstream_gone. Empty text
// matches no item, so the record keeps its defaults.
void read_track(std::string_view track, GitBranch& branch) {
  track = trim_view(track);
  while (!track.empty() && track.front() == '[') track.remove_prefix(1);
  while (!track.empty() && track.back() == ']') track.remove_suffix(1);
  for (std::string_view item : split(track, ',')) {
    item = trim_view(item);
    if (item == "gone") branch.upstream_gone = true;
    // The offset 6 skips "ahead " with its space, as 7 does for "behind "; a count that does not
    // parse becomes 0.
    if (starts_with(item, "ahead ")) branch.ahead = parse_u32(item.substr(6)).value_or(0);
    if (starts_with(item, "behind ")) branch.behind = parse_u32(item.substr(7)).value_or(0);
  }
}

}  // namespace

Json to_json(const GitBranch& branch) {
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(6);  // lists run to thousands of records
  out["name"] = branch.name;
  out["current"] = branch.current;
  out["upstream"] = optional_json(branch.upstream);
  out["ahead"] = branch.ahead;
  out["behind"] = branch.behind;
  out["upstreamGone"] = branch.upstream_gone;
  return out;
}

std::vector<std::string> local_branch_query() {
  return {"for-each-ref", "--format=%(refname:lstrip=2)%09%(HEAD)%09%(upstream:short)%09%(upstream:track)",
          "refs/heads"};
}

std::vector<GitBranch> parse_local_branches(std::string_view text) {
  std::vector<GitBranch> branches;
  for (std::string_view line : split_lines(text)) {
    auto fields = split(line, '\t');
    GitBranch branch;
    branch.name = trim(fields[0]);
    if (branch.name.empty()) continue;
    // The fields after the name are optional: each is read only when the line has it, so a shorter
    // line still gives a record.
    branch.current = fields.size() > 1 && fields[1] == "*";
    if (fields.size() > 2 && !trim_view(fields[2]).empty()) branch.upstream = trim(fields[2]);
    if (fields.size() > 3) read_track(fields[3], branch);
    branches.push_back(std::move(branch));
  }
  sort_branches(branches);
  return branches;
}

void sort_branches(std::vector<GitBranch>& branches) {
  // Each key is made once: a list of thousands of branches is compared many times over.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(branches.size());
  for (std::size_t i = 0; i < branches.size(); ++i) keys.emplace_back(unicode_lower(branches[i].name), i);
  // The comparator reads the records through the stored index, so they must stay in place until
  // sorting ends; they are moved out only afterwards, each index once.
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    const GitBranch& x = branches[a.second];
    const GitBranch& y = branches[b.second];
    if (x.current != y.current) return x.current;
    if (a.first != b.first) return a.first < b.first;
    // Reached when two names differ only in case: "Main" and "main" share the key "main", and
    // "Main" comes first because 'M' is the smaller byte.
    return x.name < y.name;
  });
  std::vector<GitBranch> sorted;
  sorted.reserve(branches.size());
  for (const auto& key : keys) sorted.push_back(std::move(branches[key.second]));
  branches = std::move(sorted);
}

Result<bool> local_branch_exists(std::string_view root, std::string_view name, GitRunner& git) {
  // Names only: the upstream counts of the full query cost a history walk per branch.
  auto output = run_git(git, root, {"for-each-ref", "--format=%(refname:lstrip=2)", "refs/heads"});
  if (!output) return output.err();
  for (std::string_view line : split_lines(output.value()))
    if (trim_view(line) == name) return true;
  return false;
}

Status validate_remote_name(std::string_view root, std::string_view name, GitRunner& git) {
  std::string_view trimmed = trim_view(name);
  if (trimmed.empty()) return Err(ErrKind::Validation, "Escribe un nombre para el remoto.");
  // A size changed by trimming means blanks at the ends, a leading '-' could be taken for an
  // option, and "my remote" splits into two parts; each is refused.
  if (trimmed.size() != name.size() || name.front() == '-' || split_whitespace(name).size() != 1)
    return Err(ErrKind::Validation, "El nombre del remoto no es válido.");
  // check-ref-format wants a name with a slash in it, so the remote is tested under the prefix its
  // references would have.
  if (!run_git(git, root, {"check-ref-format", "refs/remotes/" + std::string(name)}))
    return Err(ErrKind::Validation, "«" + std::string(name) + "» no es un nombre de remoto válido.");
  return ok_status();
}

Result<std::pair<std::string, std::string>> validate_remote_branch(std::string_view root, std::string_view text,
                                                                   GitRunner& git) {
  std::string_view trimmed = trim_view(text);
  if (trimmed.empty() || trimmed.size() != text.size() || text.front() == '-')
    return Err(ErrKind::Validation, "La rama remota no es válida.");
  // The first slash divides the text: "origin/feature/login" gives remote "origin" and branch
  // "feature/login". "/main" gives an empty remote, which the remote check refuses.
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos)
    return Err(ErrKind::Validation, "La rama remota debe tener el formato remoto/rama.");
  std::string remote(text.substr(0, slash));
  std::string branch(text.substr(slash + 1));
  if (auto checked = validate_remote_name(root, remote, git); !checked) return checked.err();
  if (auto checked = validate_branch_name(root, branch, git); !checked) return checked.err();
  // With --verify the full reference must match exactly, so a tag or a local branch of the same
  // name does not count.
  if (!run_git(git, root, {"show-ref", "--verify", "--quiet", "refs/remotes/" + std::string(text)}))
    return Err(ErrKind::NotFound, "La rama remota «" + std::string(text) + "» no está disponible. Haz Fetch primero.");
  return std::make_pair(std::move(remote), std::move(branch));
}

}  // namespace tw::git
