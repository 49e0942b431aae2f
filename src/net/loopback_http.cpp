#include "net/loopback_http.h"

namespace tw::net {

bool is_loopback_http(const ParsedUrl& url) {
  return url.scheme == "http" && (url.host == "localhost" || url.host == "127.0.0.1") && !url.has_user_info;
}

}  // namespace tw::net
