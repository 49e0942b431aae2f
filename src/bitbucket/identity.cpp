/*
 * Builds the identity to commit with from the account record and then one page of its e-mail
 * addresses. Address entries are decoded strictly, so a single unreadable one fails the whole
 * call, and the choice among them waits until the page has been read completely. An error from a
 * step ends the work and goes back to the caller, with a permission hint added when the address
 * page answers 403.
 */
#include "bitbucket/identity.h"

#include "bitbucket/account.h"
#include "bitbucket/paging.h"
#include "core/strict_json.h"
#include "core/text.h"
#include "credentials/validators.h"

namespace tw::bitbucket {
namespace {

constexpr std::string_view kNeedsAccountScope =
    "La aplicación OAuth necesita el permiso `account` para consultar el correo verificado. Detalle: ";

bool acceptable(const std::string& email) {
  return !email.empty() && email.size() <= 320 && email.find('@') != std::string::npos &&
         !credentials::contains_control_character(email);
}

}  // namespace

std::optional<ApiEmail> decode_email(const Json& value) {
  JsonFields fields(value);
  auto email = fields.text("email", true);
  auto primary = fields.flag("is_primary", true);
  auto confirmed = fields.flag("is_confirmed", true);
  // All three fields must be there: an entry without its flags is refused rather than taken as
  // unconfirmed.
  if (!fields.ok() || !email || !primary || !confirmed) return std::nullopt;
  return ApiEmail{std::move(*email), *primary, *confirmed};
}

Result<std::string> choose_commit_email(const std::vector<ApiEmail>& emails) {
  const ApiEmail* chosen = nullptr;
  for (const ApiEmail& entry : emails)
    if (entry.is_primary && entry.is_confirmed) {
      chosen = &entry;
      break;
    }
  // Second pass, when no entry is both primary and confirmed. With A primary but unconfirmed, then
  // B and C confirmed, the first pass finds nothing and this one stops at B.
  if (chosen == nullptr)
    for (const ApiEmail& entry : emails)
      if (entry.is_confirmed) {
        chosen = &entry;
        break;
      }
  if (chosen == nullptr) return Err(ErrKind::NotFound, std::string(kNoConfirmedEmail));
  std::string email = trim(chosen->email);
  if (!acceptable(email)) return Err(ErrKind::NotFound, std::string(kNoConfirmedEmail));
  return email;
}

Json to_json(const CommitIdentity& identity) {
  Json out = Json::object();
  out["account"] = identity.account;
  out["name"] = identity.name;
  out["email"] = identity.email;
  out["avatarUrl"] = optional_json(identity.avatar_url);
  return out;
}

Result<CommitIdentity> fetch_bitbucket_primary_email(const Service& service, const StoredBitbucketCredential& session) {
  auto account = fetch_bitbucket_user(service, session);
  if (!account) return account.err();
  // Only the first page: its `next` is neither checked nor followed.
  auto url = bitbucket_api_url(service, {"user", "emails"}, {{"pagelen", std::string(kPageSize)}});
  if (!url) return url.err();
  auto page = fetch_bitbucket_page(service, session, url.value());
  std::vector<ApiEmail> emails;
  if (page) {
    for (const Json& value : page.value().values) {
      auto email = decode_email(value);
      if (!email) {
        // Turning the page itself into an error sends an unreadable entry through the same exit as
        // a failed request; the addresses read so far are dropped.
        page = Err(ErrKind::Other, std::string(kUnreadable));
        break;
      }
      emails.push_back(std::move(*email));
    }
  }
  if (!page) {
    if (page.err().http_status == 403) return page.err().with_message(std::string(kNeedsAccountScope) + page.error());
    return page.err();
  }
  auto email = choose_commit_email(emails);
  if (!email) return email.err();
  const BitbucketAccount& who = account.value();
  // The account label falls back to the display name when there is no user name; the commit name
  // is the display name in both cases.
  return CommitIdentity{who.username ? *who.username : who.display_name, who.display_name, std::move(email).value(),
                        who.avatar_url};
}

}  // namespace tw::bitbucket
