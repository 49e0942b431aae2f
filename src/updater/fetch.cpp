#include "updater/fetch.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include "net/absolute_url.h"
#include "net/loopback_http.h"
#include "platform/curl_handle.h"

namespace tw::updater {
namespace {

struct Sink {
  CURL* curl = nullptr;
  std::string body;
  std::uint64_t max_bytes = 0;
  bool overflow = false;
  bool started = false;
  const FetchProgress* progress = nullptr;
};

void announce_start(Sink& sink) {
  if (sink.started) return;
  sink.started = true;
  if (sink.progress == nullptr || !sink.progress->started) return;
  curl_off_t length = -1;
  curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  sink.progress->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (sink->body.size() + bytes > sink->max_bytes) {
    sink->overflow = true;
    return 0;  // stops the transfer
  }
  announce_start(*sink);
  sink->body.append(data, bytes);
  if (sink->progress != nullptr && sink->progress->chunk) sink->progress->chunk(bytes);
  return bytes;
}

// A transfer that failed before an answer: the host could not be reached (name, connection,
// the connection broken), or something else (TLS, redirects, the client itself).
ErrKind unreached_kind(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return ErrKind::Offline;
    default:
      return ErrKind::Other;
  }
}

}  // namespace

Result<std::string> checked_update_address(const std::string& url) {
  // A backslash is read as a slash by some parsers and not by others: never accepted.
  auto parsed = url.find('\\') == std::string::npos ? net::parse_absolute_url(url) : std::nullopt;
  if (!parsed || parsed->has_user_info)
    return Err(ErrKind::Validation, "La dirección de actualizaciones no es válida.");
  if (parsed->scheme != "https" && !net::is_loopback_http(*parsed))
    return Err(ErrKind::Validation, "La dirección de actualizaciones debe usar HTTPS.");
  return std::move(parsed->normalized);
}

Status check_update_address(const std::string& url) {
  auto checked = checked_update_address(url);
  if (!checked) return checked.err();
  return Unit{};
}

Result<std::string> fetch(const std::string& url, std::chrono::milliseconds time_limit, std::uint64_t max_bytes,
                          const FetchProgress* progress) {
  // What is fetched is the address as it was checked.
  auto address = checked_update_address(url);
  if (!address) return address.err();
  platform::CurlHandle handle = platform::open_curl_handle();
  if (!handle) return Err(ErrKind::Other, "No se pudo iniciar el cliente HTTPS.");
  CURL* curl = handle.get();
  Sink sink;
  sink.curl = curl;
  sink.max_bytes = max_bytes;
  sink.progress = progress;

  curl_easy_setopt(curl, CURLOPT_URL, address.value().c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A release host may redirect to its storage, but only over HTTPS.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarnwick-Updater");
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (sink.overflow) return Err(ErrKind::Other, "La respuesta del servicio de actualizaciones es demasiado grande.");
  if (code == CURLE_OPERATION_TIMEDOUT)
    return Err(ErrKind::Timeout, "El servicio de actualizaciones no respondió a tiempo.");
  if (code == CURLE_PARTIAL_FILE || (code != CURLE_OK && status == 200))
    return Err(ErrKind::Offline, "La descarga de la actualización se interrumpió antes de terminar.");
  if (code != CURLE_OK)
    return Err(unreached_kind(code),
               fmt::format("No se pudo conectar con el servicio de actualizaciones: {}", curl_easy_strerror(code)));
  if (status != 200)
    return Err(status == 404 ? ErrKind::NotFound : ErrKind::Other,
               fmt::format("El servicio de actualizaciones respondió con el estado {}.", status));
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0 && static_cast<std::uint64_t>(length) != sink.body.size())
    return Err(ErrKind::Offline, "La descarga de la actualización se interrumpió antes de terminar.");
  announce_start(sink);
  return std::move(sink.body);
}

}  // namespace tw::updater
