// The paged listings: pages 1 to 10 of up to 100 elements, requested one after another with
// `page` as the last query pair, stopping after the first page of fewer than 100 elements.
// A failed page fails the whole listing; nothing of earlier pages is answered.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "github/client.h"
#include "github/decoding.h"

namespace tw::github {

inline constexpr int kMaxPages = 10;
inline constexpr std::size_t kPageSize = 100;

// `query` holds the pairs before `page` (per_page included); `read` is const Json& ->
// std::optional<T> for one element; `keep` names the keys it reads (see GitHubRequest).
template <class T, class Read>
Result<std::vector<T>> list_pages(const GitHubApi& api, const std::string& access_token,
                                  std::vector<std::string> segments, const net::QueryPairs& query, Read read,
                                  std::span<const std::string_view> keep = {}) {
  std::vector<T> all;
  GitHubRequest request;
  request.access_token = access_token;
  request.segments = std::move(segments);
  request.keep = keep;
  for (int page = 1; page <= kMaxPages; ++page) {
    request.query = query;
    request.query.emplace_back("page", std::to_string(page));
    auto elements = send_github_request(api, request, [&](const Json& body) { return decode_array<T>(body, read); });
    if (!elements) return elements.err();
    const std::size_t count = elements.value().size();
    for (T& element : elements.value()) all.push_back(std::move(element));
    if (count < kPageSize) break;
  }
  return all;
}

}  // namespace tw::github
