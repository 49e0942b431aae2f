#include "git/branches/tags.h"

#include "core/text.h"
#include "git/branches/commit_lookup.h"
#include "git/failure_sentences.h"
#include "git/validators.h"

namespace tw::git {
namespace {

constexpr std::size_t kMaxTagMessage = 500;

std::string first7(std::string_view hash) { return std::string(hash.substr(0, 7)); }

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// The commit `revision` resolves to and its subject.
Result<TagTarget> resolve_target(std::string_view root, std::string revision, std::optional<std::string> reference,
                                 GitRunner& git) {
  auto resolved = run_git(git, root, {"rev-parse", "--verify", std::move(revision)});
  if (!resolved) return resolved.err();
  std::string hash = trim(resolved.value());
  if (auto checked = validate_commit_hash(hash); !checked) return checked.err();
  auto subject = run_git(git, root, {"show", "-s", "--format=%s", hash});
  if (!subject) return subject.err();
  TagTarget target;
  target.reference = reference ? std::move(*reference) : "Commit " + first7(hash);
  target.short_hash = first7(hash);
  target.commit_hash = std::move(hash);
  target.subject = trim(subject.value());
  return target;
}

}  // namespace

Json to_json(const GitTag& tag) {
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(5);  // lists run to thousands of records
  out["name"] = tag.name;
  out["commitHash"] = tag.commit_hash;
  out["shortHash"] = tag.short_hash;
  out["commitSubject"] = tag.commit_subject;
  out["createdAt"] = tag.created_at;
  return out;
}

Json to_json(const TagTarget& target) {
  Json out = Json::object();
  out["reference"] = target.reference;
  out["commitHash"] = target.commit_hash;
  out["shortHash"] = target.short_hash;
  out["subject"] = target.subject;
  return out;
}

Status validate_tag_name(std::string_view root, std::string_view name, GitRunner& git) {
  std::string_view trimmed = trim_view(name);
  if (trimmed.empty()) return Err(ErrKind::Validation, "Escribe un nombre para la etiqueta.");
  if (trimmed.size() != name.size() || name.front() == '-')
    return Err(ErrKind::Validation, "El nombre de la etiqueta no es válido.");
  if (!git_succeeds(git, root, {"check-ref-format", "refs/tags/" + std::string(name)}))
    return Err(ErrKind::Validation, "«" + std::string(name) + "» no es un nombre de etiqueta válido.");
  return ok_status();
}

std::vector<GitTag> parse_tags(std::string_view text) {
  std::vector<GitTag> tags;
  for (std::string_view line : split_lines(text)) {
    auto fields = splitn(line, '\t', 6);
    auto field = [&](std::size_t i) { return i < fields.size() ? trim_view(fields[i]) : std::string_view(); };
    std::string_view name = field(0);
    std::string_view hash = field(1).empty() ? field(2) : field(1);
    if (name.empty() || hash.empty()) continue;
    GitTag tag;
    tag.name = std::string(name);
    tag.commit_hash = std::string(hash);
    tag.short_hash = first7(hash);
    tag.commit_subject = std::string(field(4).empty() ? field(5) : field(4));
    tag.created_at = std::string(field(3));
    tags.push_back(std::move(tag));
  }
  return tags;
}

Result<std::vector<GitTag>> list_tags(std::string_view root, GitRunner& git) {
  // lstrip=2 keeps a tag's own name even when a branch of that name exists.
  auto output = run_git(git, root,
                        {"for-each-ref", "--sort=-creatordate",
                         "--format=%(refname:lstrip=2)%09%(*objectname)%09%(objectname)%09%(creatordate:iso-strict)%09%"
                         "(*subject)%09%(subject)",
                         "refs/tags"});
  if (!output) return output.err();
  return parse_tags(output.value());
}

Result<std::string> create_tag(std::string_view root, std::string_view name, std::string_view message,
                               std::string_view target_commit_hash, bool annotated, GitRunner& git) {
  if (auto checked = validate_tag_name(root, name, git); !checked) return checked.err();
  if (auto checked = validate_commit_hash(target_commit_hash); !checked) return checked.err();
  std::string text = trim(message);
  if (annotated) {
    if (text.empty()) return Err(ErrKind::Validation, "Escribe un mensaje para la etiqueta.");
    if (scalar_count(text) > kMaxTagMessage)
      return Err(ErrKind::Validation, "El mensaje de la etiqueta no puede superar 500 caracteres.");
  }
  // The full hash of the commit: a branch or tag spelled like the hash never becomes the target.
  auto target = resolve_commit_hash(root, target_commit_hash, git);
  if (!target) return target.err();
  // A lightweight tag is a bare reference: a user's tag.gpgSign would turn it into an
  // annotated tag without a message, which Git refuses. Annotated tags keep the user's signing.
  if (!annotated)
    return trim_git_output(
        run_git(git, root, {"-c", "tag.gpgSign=false", "tag", "--end-of-options", std::string(name), target.value()}));
  // The message is stored as typed, ending with its line's newline as Git's own messages do:
  // Git's default cleanup would drop the lines that start with the comment character, such as
  // "#42 fixed".
  return trim_git_output(run_git(
      git, root,
      {"tag", "-a", "--cleanup=verbatim", "-m", text + "\n", "--end-of-options", std::string(name), target.value()}));
}

Result<std::string> delete_tag(std::string_view root, std::string_view name, GitRunner& git) {
  if (auto checked = validate_tag_name(root, name, git); !checked) return checked.err();
  auto deleted = trim_git_output(run_git(git, root, {"tag", "-d", "--end-of-options", std::string(name)}));
  // A tag that is not there is missing, not a Git failure, whatever words Git had for it.
  if (!deleted && deleted.err().from_git && deleted.err().kind == ErrKind::Git &&
      !git_succeeds(git, root, {"rev-parse", "-q", "--verify", "refs/tags/" + std::string(name)}))
    return explained_as(deleted.err(), ErrKind::NotFound);
  return deleted;
}

Result<TagTarget> resolve_tag_target(std::string_view root, const std::optional<std::string>& branch_name,
                                     GitRunner& git) {
  if (!branch_name) return resolve_target(root, "HEAD^{commit}", std::string("HEAD"), git);
  if (auto checked = validate_branch_name(root, *branch_name, git); !checked) return checked.err();
  return resolve_target(root, "refs/heads/" + *branch_name + "^{commit}", *branch_name, git);
}

Result<TagTarget> resolve_commit_tag_target(std::string_view root, std::string_view commit_hash, GitRunner& git) {
  if (auto checked = validate_commit_hash(commit_hash); !checked) return checked.err();
  auto hash = resolve_commit_hash(root, commit_hash, git);
  if (!hash) return hash.err();
  return resolve_target(root, hash.value() + "^{commit}", std::nullopt, git);
}

}  // namespace tw::git
