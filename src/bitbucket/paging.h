// The paging rule of Bitbucket's listings: follow `next` links one page after another, at
// most 20 requests and 1,000 entries per listing, each `next` checked to stay on the API.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bitbucket/api.h"
#include "core/json.h"
#include "core/result.h"

namespace tw::bitbucket {

inline constexpr std::size_t kMaxPageRequests = 20;
inline constexpr std::size_t kMaxListedEntries = 1000;
inline constexpr std::string_view kPageSize = "100";

inline constexpr std::string_view kBadNextPage = "Bitbucket devolvió una página de resultados no válida.";
inline constexpr std::string_view kForeignNextPage = "Bitbucket devolvió una dirección de paginación inesperada.";

// One page: its entries (still JSON) and its `next` address.
struct RawPage {
  std::vector<Json> values;
  std::optional<std::string> next;
};

// GET one page; the body must be an object with a `values` list and at most a text `next`.
Result<RawPage> fetch_bitbucket_page(const Service& service, const StoredBitbucketCredential& session,
                                     const std::string& url);

// Checks a page's `next` address before it is followed.
Status check_next_page(const Service& service, const std::string& next);

// Every entry of a listing in the order received, each read by `decode` (one entry that
// does not read makes its page unreadable).
template <class Decode>
auto get_bitbucket_paged(const Service& service, const StoredBitbucketCredential& session, const std::string& first_url,
                         Decode decode)
    -> Result<std::vector<typename decltype(decode(std::declval<const Json&>()))::value_type>> {
  using Entry = typename decltype(decode(std::declval<const Json&>()))::value_type;
  std::vector<Entry> entries;
  std::string url = first_url;
  for (std::size_t request = 1;; ++request) {
    auto page = fetch_bitbucket_page(service, session, url);
    if (!page) return page.err();
    std::vector<Entry> read;
    read.reserve(page.value().values.size());
    for (const Json& value : page.value().values) {
      auto entry = decode(value);
      if (!entry) return Err(ErrKind::Other, std::string(kUnreadable));
      read.push_back(std::move(*entry));
    }
    for (Entry& entry : read) {
      if (entries.size() >= kMaxListedEntries) break;
      entries.push_back(std::move(entry));
    }
    if (entries.size() >= kMaxListedEntries) break;
    const std::optional<std::string>& next = page.value().next;
    if (!next) break;
    if (auto checked = check_next_page(service, *next); !checked) return checked.err();
    if (request >= kMaxPageRequests) break;
    url = *next;
  }
  return entries;
}

}  // namespace tw::bitbucket
