// The records the Bitbucket API answers that several commands read (users, their links,
// commits), decoded strictly: every key optional, null counts as absent, and a value of
// another type makes the whole body unreadable. Also the avatar address check.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/strict_json.h"

namespace tw::bitbucket {

struct ApiLink {
  std::optional<std::string> href;
  std::optional<std::string> name;
};

struct ApiLinks {
  std::vector<ApiLink> clone;
  std::optional<ApiLink> html;
  std::optional<ApiLink> avatar;
};

struct ApiUser {
  std::optional<std::string> username;
  std::optional<std::string> display_name;
  std::optional<std::string> uuid;
  std::optional<ApiLinks> links;
  std::optional<std::string> account_id;
  std::optional<std::string> nickname;
};

struct ApiCommit {
  std::optional<ApiUser> author_user;  // author.user
};

// Each reads one JSON value; none when it is not such a record.
std::optional<ApiLink> decode_link(const Json& value);
std::optional<ApiLinks> decode_links(const Json& value);
std::optional<ApiUser> decode_user(const Json& value);
std::optional<ApiCommit> decode_commit(const Json& value);

// Reads an optional nested record of `fields` with `decode`; an undecodable one fails the
// fields. Absent or null gives none.
template <class Decode>
auto nested(JsonFields& fields, const char* key, Decode decode) -> decltype(decode(std::declval<const Json&>())) {
  const Json* value = fields.object(key, false);
  if (value == nullptr) return std::nullopt;
  auto record = decode(*value);
  if (!record) fields.fail();
  return record;
}

// The href of a link when both are present.
std::optional<std::string> link_href(const std::optional<ApiLink>& link);

// Whether an avatar address may be shown: https on the avatar service, API or web host,
// port 443, no user information, a path, no fragment.
bool is_allowed_bitbucket_avatar(std::string_view url);

}  // namespace tw::bitbucket
