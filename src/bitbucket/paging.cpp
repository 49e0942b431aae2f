/*
 * Fetches and opens one page of a listing, and checks the address of the page after it. The paging
 * loop in the header calls these in turn and decodes the entries itself.
 */
#include "bitbucket/paging.h"

#include "core/strict_json.h"
#include "net/absolute_url.h"

namespace tw::bitbucket {

Result<RawPage> fetch_bitbucket_page(const Service& service, const StoredBitbucketCredential& session,
                                     const std::string& url) {
  auto body = send_bitbucket_request(service, session, ApiRequest{"GET", url, std::nullopt});
  if (!body) return body.err();
  JsonFields fields(body.value());
  RawPage page;
  const Json* values = fields.array("values", true);
  page.next = fields.text("next", false);
  // An empty `values` list is a valid page; a missing one is an error.
  if (!fields.ok() || values == nullptr) return Err(ErrKind::Other, std::string(kUnreadable));
  page.values.assign(values->begin(), values->end());
  return page;
}

Status check_next_page(const Service& service, const std::string& next) {
  auto url = net::parse_absolute_url(next);
  if (!url) return Err(ErrKind::Other, std::string(kBadNextPage));
  // Page requests are made with the session, so an address off the API must not be followed.
  if (!is_bitbucket_api_url(service, *url)) return Err(ErrKind::Other, std::string(kForeignNextPage));
  return ok_status();
}

}  // namespace tw::bitbucket
