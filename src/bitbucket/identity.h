// The commit identity of the connected account: its name and a confirmed e-mail address
// (the primary one when it is confirmed), from the first page of the account's addresses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bitbucket/api.h"
#include "core/json.h"
#include "core/result.h"

namespace tw::bitbucket {

inline constexpr std::string_view kNoConfirmedEmail = "Bitbucket no devolvió un correo confirmado para esta cuenta.";

struct ApiEmail {
  std::string email;
  bool is_primary = false;
  bool is_confirmed = false;
};
std::optional<ApiEmail> decode_email(const Json& value);

// The address to commit with: the first primary and confirmed entry, else the first
// confirmed one; trimmed, and refused (no other entry tried) unless it is 1 to 320 bytes with
// an "@" and no control character.
Result<std::string> choose_commit_email(const std::vector<ApiEmail>& emails);

struct CommitIdentity {
  std::string account;
  std::string name;
  std::string email;
  std::optional<std::string> avatar_url;
};
Json to_json(const CommitIdentity& identity);

Result<CommitIdentity> fetch_bitbucket_primary_email(const Service& service, const StoredBitbucketCredential& session);

}  // namespace tw::bitbucket
