// Request addresses of the REST clients: the API root, then each path segment
// percent-encoded as one segment ("a/b" stays one level as "a%2Fb"; "." and ".." are
// skipped), then the query pairs in order, form-encoded ("a b" as "a+b").
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"

namespace tw::net {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

enum class ApiUrlFailure {
  BadRoot,  // the root is not an absolute address
  NoPath,   // the root cannot take path segments
};

std::variant<std::string, ApiUrlFailure> api_url(std::string_view root, const std::vector<std::string>& segments,
                                                 const QueryPairs& query = {});

// One path segment, percent-encoded.
std::string encode_path_segment(std::string_view segment);
// One key or value, application/x-www-form-urlencoded.
std::string encode_form_component(std::string_view text);

// The provider error text: the sentence, " (", the status code, ") ", the detail.
std::string provider_error_text(std::string_view sentence, long status, std::string_view detail);

// What a provider's refusal means: 401 and 403 refuse the credentials (or what they may do), 404
// names something that is not there; any other status is the provider's own failure.
constexpr ErrKind provider_status_kind(long status) {
  if (status == 401 || status == 403) return ErrKind::Authentication;
  if (status == 404) return ErrKind::NotFound;
  return ErrKind::Other;
}

}  // namespace tw::net
