/*
 * Turns Bitbucket's JSON answers into typed records and vets the avatar addresses found in them.
 * Each decoder reads its keys through JsonFields and tests ok() after the reads, so a bad value in
 * any key it reads rejects the record. A failed inner record also fails the one around it, up to
 * the commit.
 */
#include "bitbucket/api_records.h"

#include "bitbucket/api.h"
#include "credentials/store.h"
#include "net/absolute_url.h"

namespace tw::bitbucket {

std::optional<ApiLink> decode_link(const Json& value) {
  JsonFields fields(value);
  ApiLink link{fields.text("href", false), fields.text("name", false)};
  if (!fields.ok()) return std::nullopt;
  return link;
}

std::optional<ApiLinks> decode_links(const Json& value) {
  JsonFields fields(value);
  ApiLinks links;
  // The list is walked by hand because nested() reads a single object, so a bad entry has to
  // reject the whole record here.
  if (const Json* clone = fields.array("clone", false)) {
    for (const Json& entry : *clone) {
      auto link = decode_link(entry);
      if (!link) return std::nullopt;
      links.clone.push_back(std::move(*link));
    }
  }
  links.html = nested(fields, "html", decode_link);
  links.avatar = nested(fields, "avatar", decode_link);
  if (!fields.ok()) return std::nullopt;
  return links;
}

std::optional<ApiUser> decode_user(const Json& value) {
  JsonFields fields(value);
  ApiUser user;
  user.username = fields.text("username", false);
  user.display_name = fields.text("display_name", false);
  user.uuid = fields.text("uuid", false);
  user.links = nested(fields, "links", decode_links);
  user.account_id = fields.text("account_id", false);
  user.nickname = fields.text("nickname", false);
  if (!fields.ok()) return std::nullopt;
  return user;
}

std::optional<ApiCommit> decode_commit(const Json& value) {
  JsonFields fields(value);
  ApiCommit commit;
  const Json* author = fields.object("author", false);
  if (author != nullptr) {
    // The author has its own JsonFields, whose failure does not reach `fields`; without its own
    // check, a malformed user would pass as an absent one.
    JsonFields author_fields(*author);
    commit.author_user = nested(author_fields, "user", decode_user);
    if (!author_fields.ok()) return std::nullopt;
  }
  if (!fields.ok()) return std::nullopt;
  return commit;
}

std::optional<std::string> link_href(const std::optional<ApiLink>& link) {
  if (!link) return std::nullopt;
  return link->href;
}

bool is_allowed_bitbucket_avatar(std::string_view text) {
  auto url = net::parse_absolute_url(text);
  if (!url || url->scheme != "https" || url->host.empty()) return false;
  // Hosts are compared whole, so a longer name that merely ends in an accepted host is refused.
  if (url->host != kAvatarHost && url->host != kApiHost && url->host != credentials::kBitbucketWebHost) return false;
  return !url->has_user_info && url->effective_port == 443 && url->path.starts_with('/') && !url->has_fragment;
}

}  // namespace tw::bitbucket
