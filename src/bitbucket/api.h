// The Bitbucket REST client: the API root and its addresses, the check that an address is on
// the authorised API, the Authorization value of a stored sign-in, and one request with its
// outcome read into a JSON value or one Spanish sentence. Nothing is kept between requests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "credentials/bitbucket_record.h"
#include "net/absolute_url.h"
#include "net/api_url.h"
#include "net/http_exchange.h"
#include "platform/secret_store.h"

namespace tw::bitbucket {

using credentials::StoredBitbucketCredential;

inline constexpr std::string_view kApiRoot = "https://api.bitbucket.org/2.0/";
inline constexpr std::string_view kApiHost = "api.bitbucket.org";
inline constexpr std::string_view kAvatarHost = "avatar-management--avatars.us-west-2.prod.public.atl-paas.net";

inline constexpr std::string_view kAddressFailed = "No se pudo preparar la dirección de Bitbucket.";
inline constexpr std::string_view kNotTheApi = "La solicitud no apunta al API autorizado de Bitbucket.";
inline constexpr std::string_view kNoClient = "No se pudo preparar la conexión segura con Bitbucket.";
inline constexpr std::string_view kBadSession = "La cuenta de Bitbucket guardada no es válida; vuelve a conectarla.";
inline constexpr std::string_view kNoConnection = "No se pudo conectar de forma segura con Bitbucket.";
inline constexpr std::string_view kUnreadable = "Bitbucket devolvió una respuesta que Tarnwick no pudo leer.";
inline constexpr std::string_view kNoDetail = "Bitbucket no devolvió más detalles.";

// Where the Bitbucket area sends its requests and finds the stored sign-in. The product uses
// the defaults; tests point it at a loopback API and their own store.
struct Service {
  std::string api_root = std::string(kApiRoot);
  const platform::SecretStore* store = &platform::system_secret_store();
};

// The root followed by the segments (each one path level) and the form-encoded query.
Result<std::string> bitbucket_api_url(const Service& service, const std::vector<std::string>& segments,
                                      const net::QueryPairs& query = {});

// Whether an address is on the API of `service`: its scheme, host and effective port, no
// user information, a path under the root's path, no fragment (a query is fine).
bool is_bitbucket_api_url(const Service& service, const net::ParsedUrl& url);

// "Bearer <token>" for an OAuth sign-in, "Basic <base64 of email:token>" for an API token.
Result<net::Header> bitbucket_auth_header(const StoredBitbucketCredential& session);

// The sentence of a failed status: the status sentence, the code in parentheses and the
// detail read from the error body.
std::string bitbucket_status_error(long status, std::string_view body);

struct ApiRequest {
  std::string method = "GET";
  std::string url;
  std::optional<Json> body;  // sent as application/json
};

// The 2xx body as one JSON value, or the request's sentence.
Result<Json> send_bitbucket_request(const Service& service, const StoredBitbucketCredential& session,
                                    const ApiRequest& request);

// A 2xx answer read into a record by `decode` (none: unreadable).
template <class Decode>
auto send_and_decode(const Service& service, const StoredBitbucketCredential& session, const ApiRequest& request,
                     Decode decode) -> Result<typename decltype(decode(std::declval<const Json&>()))::value_type> {
  using Record = typename decltype(decode(std::declval<const Json&>()))::value_type;
  auto body = send_bitbucket_request(service, session, request);
  if (!body) return body.err();
  auto record = decode(body.value());
  if (!record) return Result<Record>(Err(ErrKind::Other, std::string(kUnreadable)));
  return Result<Record>(std::move(*record));
}

// GET on the address built from the segments and the query.
template <class Decode>
auto get_decoded(const Service& service, const StoredBitbucketCredential& session,
                 const std::vector<std::string>& segments, const net::QueryPairs& query, Decode decode) {
  using Out = decltype(send_and_decode(service, session, ApiRequest{}, decode));
  auto url = bitbucket_api_url(service, segments, query);
  if (!url) return Out(url.err());
  return send_and_decode(service, session, ApiRequest{"GET", std::move(url).value(), std::nullopt}, decode);
}

}  // namespace tw::bitbucket
