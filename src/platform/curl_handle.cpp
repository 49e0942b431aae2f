/*
 * Opens libcurl handles behind a one-time global set-up whose failure is remembered: later calls
 * return null without retrying.
 */
#include "platform/curl_handle.h"

#include <mutex>

namespace tw::platform {

CurlHandle open_curl_handle() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  if (!ready) return nullptr;
  return CurlHandle(curl_easy_init());
}

}  // namespace tw::platform
