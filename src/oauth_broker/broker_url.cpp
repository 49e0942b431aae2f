#include "oauth_broker/broker_url.h"

#include <glib.h>

#include <cstdlib>

#include "core/text.h"
#include "credentials/store.h"
#include "net/loopback_http.h"

namespace tw::oauth_broker {
namespace {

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
  const bool loopback = net::is_loopback_http(*parsed);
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
  auto whole = net::with_path(base.value(), path);
  if (!whole) return Err(ErrKind::Validation, std::string(kBrokerUrlInvalid));
  return std::move(*whole);
}

bool is_provider_authorization_url(OAuthProvider provider, const ParsedUrl& url) {
  return url.scheme == "https" && url.host == provider_web_host(provider) && !url.has_user_info &&
         url.path == provider_authorization_path(provider) && !url.has_fragment;
}

}  // namespace tw::oauth_broker
