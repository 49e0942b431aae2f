#include "git/remotes/local_address.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/percent_decode.h"
#include "core/text.h"

namespace tw::git {
namespace {

constexpr std::string_view kFileScheme = "file://";

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A character of a URL scheme or a remote helper's name as Git accepts it: a letter or digit
// first, then also "+", "-" and ".".
bool is_scheme_char(bool first, char c) { return is_alnum(c) || (!first && (c == '+' || c == '-' || c == '.')); }

// "scheme://...", with a scheme of such characters.
bool is_url(std::string_view url) {
  std::size_t at = 0;
  if (url.empty() || !is_scheme_char(true, url[at++])) return false;
  while (at < url.size() && url[at] != ':')
    if (!is_scheme_char(false, url[at++])) return false;
  return url.substr(at, 3) == "://";
}

// "<helper>::<address>": Git hands the address to git-remote-<helper>.
bool names_remote_helper(std::string_view url) {
  std::size_t at = 0;
  while (at < url.size() && is_scheme_char(at == 0, url[at])) ++at;
  return url.substr(at, 2) == "::";
}

// No ":" before the first "/": a path, not an scp-like "host:path".
bool is_local_not_ssh(std::string_view url) {
  const std::size_t colon = url.find(':');
  return colon == std::string_view::npos || url.find('/') < colon;
}

// Where Git takes a URL's host to end without unwrapping brackets: after a "[...]" at its start
// or after an "@[", else at its start.
std::size_t host_end(std::string_view host) {
  const std::size_t at_bracket = host.find("@[");
  const std::size_t start = at_bracket == std::string_view::npos ? 0 : at_bracket + 1;
  if (start < host.size() && host[start] == '[') {
    const std::size_t closing = host.find(']', start + 1);
    if (closing != std::string_view::npos) return closing;
  }
  return 0;
}

// "~/x" and "~user/x" as Git expands them: HOME for the first, the user's home folder from the
// user database for the second; none when there is no such home.
std::optional<std::string> expand_home(const std::string& path) {
  if (path.empty() || path.front() != '~') return path;
  const std::size_t slash = std::min(path.find('/'), path.size());
  const std::string user = path.substr(1, slash - 1);
  std::string home;
  if (user.empty()) {
    const char* value = std::getenv("HOME");
    if (value == nullptr) return std::nullopt;
    home = value;
  } else {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
      buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr) return std::nullopt;
    home = found->pw_dir;
  }
  return home + path.substr(slash);
}

// Every escape decoded but "%00", which Git keeps as it is.
std::string url_decoded(std::string_view url) {
  constexpr std::string_view kNul = "%00";
  std::string out;
  while (true) {
    const std::size_t nul = url.find(kNul);
    out += percent_decode(url.substr(0, nul));
    if (nul == std::string_view::npos) return out;
    out += kNul;
    url.remove_prefix(nul + kNul.size());
  }
}

}  // namespace

std::optional<std::string> local_transport_folder(std::string_view root, std::string_view url) {
  if (names_remote_helper(url)) return std::nullopt;
  std::string path;
  if (starts_with(url, kFileScheme)) {
    // Git decodes the whole address before it looks for the host's end.
    const std::string decoded = url_decoded(url);
    const std::string_view host = std::string_view(decoded).substr(kFileScheme.size());
    const std::size_t slash = host.find('/', host_end(host));
    if (slash == std::string_view::npos) return std::nullopt;
    path = std::string(host.substr(slash));
  } else {
    if (is_url(url) || url.find("://") != std::string_view::npos || !is_local_not_ssh(url)) return std::nullopt;
    path = std::string(url.substr(host_end(url)));
  }
  // Git refuses a path that would read as an option.
  if (path.empty() || path.front() == '-') return std::nullopt;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto expanded = expand_home(path);
  if (!expanded) return std::nullopt;
  if (expanded->front() == '/') return expanded;
  std::string from(root);
  if (from.empty() || from.back() != '/') from += '/';
  return from + *expanded;
}

}  // namespace tw::git
