#include "oauth_broker/broker_messages.h"

#include "core/strict_json.h"
#include "core/text.h"
#include "credentials/validators.h"

namespace tw::oauth_broker {
namespace {

// Field readers: a wrong type makes the whole body unreadable (false); null or a missing key
// leaves an optional field empty.
bool read_text(const Json& object, std::string_view key, std::optional<std::string>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool read_number(const Json& object, std::string_view key, std::optional<std::uint64_t>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_number_unsigned()) {
    // Non-negative integers that nlohmann stores as signed are fine too.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0) return false;
  }
  out = it->get<std::uint64_t>();
  return true;
}

template <class T>
bool required(const std::optional<T>& value) {
  return value.has_value();
}

std::optional<OAuthTokens> read_tokens(const Json& object, bool& readable) {
  OAuthTokens tokens;
  std::optional<std::string> access;
  readable = object.is_object() && read_text(object, "accessToken", access) && required(access) &&
             read_text(object, "refreshToken", tokens.refresh_token) &&
             read_number(object, "expiresIn", tokens.expires_in) &&
             read_number(object, "refreshTokenExpiresIn", tokens.refresh_token_expires_in) &&
             read_text(object, "scope", tokens.scope);
  if (!readable) return std::nullopt;
  tokens.access_token = std::move(*access);
  return tokens;
}

bool valid_token(std::string_view token) { return credentials::is_valid_session_token(token); }

}  // namespace

std::optional<Json> read_broker_object(std::string_view body) { return parse_strict_object(body); }

std::optional<StartResponse> read_start_response(std::string_view body) {
  auto object = read_broker_object(body);
  if (!object) return std::nullopt;
  std::optional<std::string> flow, secret, address;
  std::optional<std::uint64_t> expires, interval;
  const bool readable = read_text(*object, "flowId", flow) && read_text(*object, "pollSecret", secret) &&
                        read_text(*object, "authorizationUrl", address) &&
                        read_number(*object, "expiresInSeconds", expires) &&
                        read_number(*object, "intervalSeconds", interval);
  if (!readable || !flow || !secret || !address || !expires || !interval) return std::nullopt;
  return StartResponse{std::move(*flow), std::move(*secret), std::move(*address), *expires, *interval};
}

std::optional<PollResponse> read_poll_response(std::string_view body) {
  auto object = read_broker_object(body);
  if (!object) return std::nullopt;
  std::optional<std::string> status;
  PollResponse response;
  if (!read_text(*object, "status", status) || !status || !read_text(*object, "error", response.error))
    return std::nullopt;
  response.status = std::move(*status);
  auto tokens = object->find("tokens");
  if (tokens != object->end() && !tokens->is_null()) {
    bool readable = false;
    response.tokens = read_tokens(*tokens, readable);
    if (!readable) return std::nullopt;
  }
  return response;
}

std::string read_broker_error_message(std::string_view body, bool body_complete, std::string_view fallback) {
  if (!body_complete) return std::string(fallback);
  auto object = read_broker_object(body);
  std::optional<std::string> error;
  if (!object || !read_text(*object, "error", error) || !error) return std::string(fallback);
  if (trim_view(*error).empty() || error->size() > kMaxBrokerErrorBytes) return std::string(fallback);
  return std::move(*error);
}

bool is_valid_token_pair(const OAuthTokens& tokens) {
  return valid_token(tokens.access_token) && (!tokens.refresh_token || valid_token(*tokens.refresh_token));
}

std::string poll_request_body(std::string_view flow_id, std::string_view poll_secret) {
  Json body = Json::object();
  body["flowId"] = std::string(flow_id);
  body["pollSecret"] = std::string(poll_secret);
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string refresh_request_body(std::string_view refresh_token) {
  Json body = Json::object();
  body["refreshToken"] = std::string(refresh_token);
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tw::oauth_broker
