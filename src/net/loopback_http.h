// The one rule for plain HTTP: it is allowed only to the loopback names "localhost" and
// "127.0.0.1", which never leave the machine (test servers, a broker or an update service
// run locally). Every address given from outside is checked on its parsed host, never on
// its text, so "http://127.0.0.1:1@other.host/" is a request to other.host.
#pragma once

#include "net/absolute_url.h"

namespace tw::net {

// Whether the address is plain http to "localhost" or "127.0.0.1" (any port), as the URL
// parser reads it: the host exactly one of the two names (letter case aside), without
// user information.
bool is_loopback_http(const ParsedUrl& url);

}  // namespace tw::net
