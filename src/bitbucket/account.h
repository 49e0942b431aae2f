// The connected Bitbucket account as the interface sees it, and its lookup (GET user).
#pragma once

#include <optional>
#include <string>

#include "bitbucket/api.h"
#include "bitbucket/api_records.h"
#include "core/json.h"
#include "core/result.h"

namespace tw::bitbucket {

inline constexpr std::string_view kNoAccountId = "Bitbucket no devolvió un identificador de cuenta válido.";

struct BitbucketAccount {
  std::string uuid;
  std::string account_id;
  std::optional<std::string> username;
  std::string display_name;
  std::optional<std::string> avatar_url;
};

// The account record of an API user; "no identifier" when its uuid is missing or empty.
Result<BitbucketAccount> account_from_user(const ApiUser& user);

// {uuid, accountId, username, displayName, avatarUrl}
Json to_json(const BitbucketAccount& account);

Result<BitbucketAccount> fetch_bitbucket_user(const Service& service, const StoredBitbucketCredential& session);

}  // namespace tw::bitbucket
