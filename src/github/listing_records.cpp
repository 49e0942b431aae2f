/*
 * Decodes single GitHub objects into small records or plain texts, and writes two of those records
 * back out with the interface's key names. Each reader pulls its fields through JsonFields and
 * then asks ok() once, so one bad field discards the whole object. Callers apply the readers to
 * one object or to each element of an array.
 */
#include "github/listing_records.h"

#include "core/strict_json.h"

namespace tw::github {
namespace {

// Shared by the readers that need a single text.
std::optional<std::string> required_text(const Json& value, const char* key) {
  JsonFields fields(value);
  auto text = fields.text(key, true);
  if (!fields.ok()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<GitHubOrganization> read_organization(const Json& value) {
  JsonFields fields(value);
  GitHubOrganization organization;
  auto login = fields.text("login", true);
  organization.avatar_url = fields.text("avatar_url", false);
  // Both fields are read before this test, so a badly typed avatar_url also rejects an
  // organisation whose login is good. The login is dereferenced only after it.
  if (!fields.ok() || !login) return std::nullopt;
  organization.login = std::move(*login);
  return organization;
}

Json to_json(const GitHubOrganization& organization) {
  Json out = Json::object();
  out["login"] = organization.login;
  out["avatarUrl"] = optional_json(organization.avatar_url);
  return out;
}

std::optional<std::string> read_branch_name(const Json& value) { return required_text(value, "name"); }

std::optional<std::string> read_default_branch(const Json& value) { return required_text(value, "default_branch"); }

std::optional<GitHubLicenseTemplate> read_license_template(const Json& value) {
  JsonFields fields(value);
  auto key = fields.text("key", true);
  auto name = fields.text("name", true);
  if (!fields.ok() || !key || !name) return std::nullopt;
  return GitHubLicenseTemplate{std::move(*key), std::move(*name)};
}

Json to_json(const GitHubLicenseTemplate& license) {
  Json out = Json::object();
  out["key"] = license.key;
  out["name"] = license.name;
  return out;
}

}  // namespace tw::github
