// Absolute addresses as the URL parser reads them, for the checks made on addresses that
// come from outside (the broker's base address, redirects, avatars, paging links).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::net {

// The parts of an absolute URL: scheme and host lower-cased, the port as written (none when
// implied), and whether each optional part is there.
struct ParsedUrl {
  std::string scheme;
  std::string host;
  std::optional<unsigned> port;
  unsigned effective_port = 0;  // given or implied by the scheme (0 when unknown)
  std::string path;             // "/" at least
  bool has_user_info = false;
  bool has_query = false;
  bool has_fragment = false;
  std::string normalized;  // the whole address as the parser writes it back
};

// None when the text is not an absolute URL (control characters and spaces included).
std::optional<ParsedUrl> parse_absolute_url(std::string_view text);

// The address with its path replaced (query and fragment dropped), or none.
std::optional<std::string> with_path(const ParsedUrl& url, const std::string& path);

// A reference (absolute, or relative like a Location header) resolved against an absolute
// address, or none.
std::optional<std::string> resolve_reference(std::string_view base, std::string_view reference);

// Whether two addresses share scheme, host and effective port.
bool same_origin(const ParsedUrl& a, const ParsedUrl& b);

}  // namespace tw::net
