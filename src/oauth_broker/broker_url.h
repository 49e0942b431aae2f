// Where the sign-in broker is and what its addresses may look like: the base address (built
// in, or replaced by TARNWICK_OAUTH_BROKER_URL), the request address of each call, and the
// check of the provider authorisation addresses the broker hands out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "net/absolute_url.h"

namespace tw::oauth_broker {

enum class OAuthProvider { GitHub, GitLab, Bitbucket };

inline constexpr std::string_view kBrokerUrlVariable = "TARNWICK_OAUTH_BROKER_URL";
inline constexpr std::string_view kDefaultBrokerUrl = "https://auth.tarnwick.app";

inline constexpr std::string_view kBrokerUrlInvalid = "La dirección del servicio OAuth de Tarnwick no es válida.";
inline constexpr std::string_view kBrokerUrlInsecure = "El servicio OAuth debe usar una dirección HTTPS segura.";

// "github", "gitlab" or "bitbucket": the provider's word in the broker's paths.
std::string_view provider_path_word(OAuthProvider provider);

using net::parse_absolute_url;
using net::ParsedUrl;

// The candidate base address: the variable's value (trimmed) when it is set, valid UTF-8 and
// not blank, else the built-in address.
std::string broker_base_candidate(const char* variable_value);

// The checked base address of a candidate, or one of the two messages above.
Result<ParsedUrl> check_broker_base(std::string_view candidate);

// Reads the environment on every call.
Result<ParsedUrl> oauth_broker_base_url();

// The address of one call: the base path without one trailing "/", then /v1/oauth/WORD/ACTION.
Result<std::string> oauth_broker_endpoint(OAuthProvider provider, std::string_view action);

// Whether an authorisation address is the provider's own: https, its web host, no user
// information, exactly its authorisation path, no fragment (query and port not examined).
bool is_provider_authorization_url(OAuthProvider provider, const ParsedUrl& url);

}  // namespace tw::oauth_broker
