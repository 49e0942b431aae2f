#include "net/absolute_url.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

namespace tw::net {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::string ascii_lower(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// A part of the URL, or none when it is absent.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

}  // namespace

std::optional<ParsedUrl> parse_absolute_url(std::string_view text) {
  // Control characters and spaces never belong to an address we accept.
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
  UrlHandle url(curl_url());
  if (!url) return std::nullopt;
  const std::string owned(text);
  if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  ParsedUrl parsed;
  auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  auto host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  parsed.scheme = ascii_lower(*scheme);
  parsed.host = ascii_lower(*host);
  if (auto port = url_part(url.get(), CURLUPART_PORT))
    parsed.port = static_cast<unsigned>(std::strtoul(port->c_str(), nullptr, 10));
  if (parsed.port) {
    parsed.effective_port = *parsed.port;
  } else if (parsed.scheme == "https") {
    parsed.effective_port = 443;
  } else if (parsed.scheme == "http") {
    parsed.effective_port = 80;
  }
  if (auto path = url_part(url.get(), CURLUPART_PATH); path && !path->empty()) {
    parsed.path = std::move(*path);
  } else {
    parsed.path.assign(1, '/');
  }
  parsed.has_user_info =
      url_part(url.get(), CURLUPART_USER).has_value() || url_part(url.get(), CURLUPART_PASSWORD).has_value();
  // An empty query or fragment ("?" or "#" alone) still counts as given.
  const std::string_view before_fragment = text.substr(0, text.find('#'));
  parsed.has_fragment = text.find('#') != std::string_view::npos;
  parsed.has_query = before_fragment.find('?') != std::string_view::npos;
  if (curl_url_set(url.get(), CURLUPART_HOST, parsed.host.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto whole = url_part(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  if (!whole) return std::nullopt;
  parsed.normalized = std::move(*whole);
  return parsed;
}

std::optional<std::string> with_path(const ParsedUrl& parsed, const std::string& path) {
  UrlHandle url(curl_url());
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, parsed.normalized.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
    return std::nullopt;
  return url_part(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
}

std::optional<std::string> resolve_reference(std::string_view base, std::string_view reference) {
  for (char c : reference)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  UrlHandle url(curl_url());
  const std::string owned_base(base);
  const std::string owned_reference(reference);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, owned_base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, owned_reference.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) !=
          CURLUE_OK)
    return std::nullopt;
  return url_part(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
}

bool same_origin(const ParsedUrl& a, const ParsedUrl& b) {
  return a.scheme == b.scheme && a.host == b.host && a.effective_port == b.effective_port;
}

}  // namespace tw::net
