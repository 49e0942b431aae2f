// A libcurl easy handle for one HTTP exchange, with libcurl's global set-up done once,
// before the first handle, for every client in the program.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace tw::platform {

struct CurlHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

// A fresh handle, or null when libcurl cannot be started.
CurlHandle open_curl_handle();

}  // namespace tw::platform
