/*
 * Reads GitHub's repository object into a GitHubCloneRepository and writes that record as the
 * interface's JSON. read_clone_repository collects the top-level fields, then hands the nested
 * parent and owner objects to their own readers, and fills the required fields only when
 * everything has been accepted. to_json renames the keys to camelCase and flattens nothing: parent
 * and owner stay nested.
 */
#include "github/repository_record.h"

#include "core/strict_json.h"

namespace tw::github {
namespace {

// One flat list for every depth: "full_name" serves both the repository and its parent, while
// "login" and "avatar_url" belong to the owner. A key that a reader here starts to use must be
// added, or a parser that filters by this list drops it.
constexpr std::string_view kKeys[] = {"id",         "name",   "full_name", "description", "private",
                                      "fork",       "parent", "html_url",  "clone_url",   "ssh_url",
                                      "updated_at", "owner",  "login",     "avatar_url"};

// A key that is present must not be null (JsonFields reads null as absent).
bool null_under(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_null();
}

// A missing login refuses the owner; a missing or null avatar_url leaves that field empty.
std::optional<GitHubRepositoryOwner> read_owner(const Json& value) {
  JsonFields fields(value);
  GitHubRepositoryOwner owner;
  auto login = fields.text("login", true);
  owner.avatar_url = fields.text("avatar_url", false);
  if (!fields.ok() || !login) return std::nullopt;
  owner.login = std::move(*login);
  return owner;
}

// The flag reports failure apart from the returned name. It is only ever lowered, so the caller
// must set it to true first.
std::optional<std::string> read_parent(const Json& value, bool& ok) {
  JsonFields fields(value);
  auto full_name = fields.text("full_name", true);
  if (!fields.ok()) ok = false;
  return full_name;
}

}  // namespace

// The header's extern declaration gives this constant external linkage, so the include above is
// needed for other sources to link to it.
const std::span<const std::string_view> kRepositoryKeys = kKeys;

std::optional<GitHubCloneRepository> read_clone_repository(const Json& value) {
  // A null "fork" has to be caught here, because the read below would take it for an absent key
  // and answer false.
  if (!value.is_object() || null_under(value, "fork")) return std::nullopt;
  JsonFields fields(value);
  GitHubCloneRepository repository;
  auto id = fields.u64("id", true);
  auto name = fields.text("name", true);
  auto full_name = fields.text("full_name", true);
  repository.description = fields.text("description", false);
  repository.is_private = fields.boolean("private");
  repository.fork = fields.flag("fork", false).value_or(false);
  const Json* parent = fields.object("parent", false);
  auto html_url = fields.text("html_url", true);
  auto clone_url = fields.text("clone_url", true);
  auto ssh_url = fields.text("ssh_url", true);
  auto updated_at = fields.text("updated_at", true);
  const Json* owner = fields.object("owner", true);
  // Guards every dereference below, of the optionals as well as of the owner pointer.
  if (!fields.ok() || !id || !name || !full_name || !html_url || !clone_url || !ssh_url || !updated_at || !owner)
    return std::nullopt;
  bool ok = true;
  // A repository without a parent, or with a null one, keeps parent_full_name empty. A parent
  // object that lacks its full_name refuses the whole repository.
  if (parent != nullptr) repository.parent_full_name = read_parent(*parent, ok);
  auto read = read_owner(*owner);
  if (!ok || !read) return std::nullopt;
  repository.id = *id;
  repository.name = std::move(*name);
  repository.full_name = std::move(*full_name);
  repository.html_url = std::move(*html_url);
  repository.clone_url = std::move(*clone_url);
  repository.ssh_url = std::move(*ssh_url);
  repository.updated_at = std::move(*updated_at);
  repository.owner = std::move(*read);
  return repository;
}

Json to_json(const GitHubCloneRepository& repository) {
  Json out = Json::object();
  out["id"] = repository.id;
  out["name"] = repository.name;
  out["fullName"] = repository.full_name;
  out["description"] = optional_json(repository.description);
  out["private"] = repository.is_private;
  out["fork"] = repository.fork;
  // The key is written as null when there is no parent, so the interface finds it in every record.
  out["parent"] = repository.parent_full_name ? Json{{"fullName", *repository.parent_full_name}} : Json(nullptr);
  out["htmlUrl"] = repository.html_url;
  out["cloneUrl"] = repository.clone_url;
  out["sshUrl"] = repository.ssh_url;
  out["updatedAt"] = repository.updated_at;
  out["owner"] = Json{{"login", repository.owner.login}, {"avatarUrl", optional_json(repository.owner.avatar_url)}};
  return out;
}

}  // namespace tw::github
