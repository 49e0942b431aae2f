#include "oauth_broker/broker_url.h"

#include <curl/curl.h>
#include <glib.h>

#include <cstdlib>
#include <memory>

#include "core/text.h"
#include "credentials/store.h"

namespace tw::oauth_broker {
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

std::string_view provider_web_host(OAuthProvider provider) {
  switch (provider) {
    case OAuthProvider::GitHub:
      return credentials::kGitHubWebHost;
    case OAuthProvider::GitLab:
      return credentials::kGitLabWebHost;
    case OAuthProvider::Bitbucket:
      return credentials::kBitbucketWebHost;
  }
  return {};
}

std::string_view provider_authorization_path(OAuthProvider provider) {
  switch (provider) {
    case OAuthProvider::GitHub:
      return "/login/oauth/authorize";
    case OAuthProvider::GitLab:
      return "/oauth/authorize";
    case OAuthProvider::Bitbucket:
      return "/site/oauth2/authorize";
  }
  return {};
}

}  // namespace

std::string_view provider_path_word(OAuthProvider provider) {
  switch (provider) {
    case OAuthProvider::GitHub:
      return "github";
    case OAuthProvider::GitLab:
      return "gitlab";
    case OAuthProvider::Bitbucket:
      return "bitbucket";
  }
  return {};
}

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

std::string broker_base_candidate(const char* variable_value) {
  if (variable_value != nullptr && g_utf8_validate(variable_value, -1, nullptr)) {
    const std::string_view trimmed = trim_view(variable_value);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::string(kDefaultBrokerUrl);
}

Result<ParsedUrl> check_broker_base(std::string_view candidate) {
  auto parsed = parse_absolute_url(candidate);
  if (!parsed) return Err(ErrKind::Validation, std::string(kBrokerUrlInvalid));
  const bool secure = parsed->scheme == "https" && parsed->effective_port == 443;
  const bool loopback = parsed->scheme == "http" && (parsed->host == "localhost" || parsed->host == "127.0.0.1");
  if (parsed->has_user_info || parsed->has_query || parsed->has_fragment || !(secure || loopback))
    return Err(ErrKind::Validation, std::string(kBrokerUrlInsecure));
  return std::move(*parsed);
}

Result<ParsedUrl> oauth_broker_base_url() {
  const std::string variable(kBrokerUrlVariable);
  return check_broker_base(broker_base_candidate(std::getenv(variable.c_str())));
}

Result<std::string> oauth_broker_endpoint(OAuthProvider provider, std::string_view action) {
  auto base = oauth_broker_base_url();
  if (!base) return base.err();
  std::string path = base.value().path;
  if (!path.empty() && path.back() == '/') path.pop_back();
  path += "/v1/oauth/";
  path += provider_path_word(provider);
  path += '/';
  path += action;
  UrlHandle url(curl_url());
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, base.value().normalized.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK)
    return Err(std::string(kBrokerUrlInvalid));
  auto whole = url_part(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  if (!whole) return Err(std::string(kBrokerUrlInvalid));
  return std::move(*whole);
}

bool is_provider_authorization_url(OAuthProvider provider, const ParsedUrl& url) {
  return url.scheme == "https" && url.host == provider_web_host(provider) && !url.has_user_info &&
         url.path == provider_authorization_path(provider) && !url.has_fragment;
}

}  // namespace tw::oauth_broker
