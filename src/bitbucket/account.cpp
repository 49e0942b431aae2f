#include "bitbucket/account.h"

#include "core/text.h"

namespace tw::bitbucket {
namespace {

bool blank(const std::string& text) { return trim_view(text).empty(); }

}  // namespace

Result<BitbucketAccount> account_from_user(const ApiUser& user) {
  if (!user.uuid || user.uuid->empty()) return Err(ErrKind::Other, std::string(kNoAccountId));
  BitbucketAccount account;
  account.uuid = *user.uuid;
  account.account_id = user.account_id && !user.account_id->empty() ? *user.account_id : *user.uuid;
  const std::optional<std::string>& chosen = user.nickname ? user.nickname : user.username;
  if (chosen && !blank(*chosen)) account.username = *chosen;
  if (user.display_name && !blank(*user.display_name)) {
    account.display_name = *user.display_name;
  } else {
    account.display_name = account.username ? *account.username : account.account_id;
  }
  if (user.links) {
    auto avatar = link_href(user.links->avatar);
    if (avatar && is_allowed_bitbucket_avatar(*avatar)) account.avatar_url = *avatar;
  }
  return account;
}

Json to_json(const BitbucketAccount& account) {
  Json out = Json::object();
  out["uuid"] = account.uuid;
  out["accountId"] = account.account_id;
  out["username"] = optional_json(account.username);
  out["displayName"] = account.display_name;
  out["avatarUrl"] = optional_json(account.avatar_url);
  return out;
}

Result<BitbucketAccount> fetch_bitbucket_user(const Service& service, const StoredBitbucketCredential& session) {
  auto user = get_decoded(service, session, {"user"}, {}, decode_user);
  if (!user) return user.err();
  return account_from_user(user.value());
}

}  // namespace tw::bitbucket
