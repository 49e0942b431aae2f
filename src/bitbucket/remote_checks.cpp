/*
 * Decides by shape alone, without any request, whether an address or slug is acceptable. Addresses
 * go through a check of the raw text, then the URL parser, then rules on its parts; slugs go
 * through one shared character rule with different length limits. Splitting an address into
 * workspace and repository builds on the remote check, so both agree on what a remote is.
 */
#include "bitbucket/remote_checks.h"

#include <vector>

#include "core/text.h"
#include "credentials/store.h"
#include "git/remotes/remote_urls.h"
#include "net/absolute_url.h"

namespace tw::bitbucket {
namespace {

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool slug_char(char c) { return ascii_alnum(c) || c == '.' || c == '_' || c == '-'; }
bool hex_or_dash(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
}

bool slug_chars(std::string_view text, std::size_t max_bytes) {
  // The first character must be a letter or digit, which already rules out "..", "-app" and
  // "_app".
  if (text.empty() || text.size() > max_bytes || !ascii_alnum(text.front())) return false;
  for (char c : text)
    if (!slug_char(c)) return false;
  return true;
}

// Empty pieces are dropped, so "/team//app/" gives "team" and "app". The views point into `path`,
// which must outlive them.
std::vector<std::string_view> path_pieces(std::string_view path) {
  std::vector<std::string_view> pieces;
  for (std::string_view piece : split(path, '/'))
    if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// Everything but the user information checks of the remote rule.
bool remote_shape(const net::ParsedUrl& url) {
  // Comparing the effective port accepts an address that writes 443 out as well as one that leaves
  // the port away.
  return url.scheme == "https" && url.host == credentials::kBitbucketWebHost && url.effective_port == 443 &&
         path_pieces(url.path).size() == 2 && !url.has_query && !url.has_fragment;
}

bool plain_text(std::string_view address) {
  return address.find('\\') == std::string_view::npos && git::url_is_plain_for_credentials(address);
}

bool braced_identifier(std::string_view piece) {
  // An account identifier in braces, with the braces percent-encoded: 3 bytes "%7B", 36 of hex
  // digits or dashes, 3 bytes "%7D", 42 in all. Where the dashes stand is not checked.
  if (piece.size() != 42) return false;
  // The escapes may be in either case, so "%7b" matches too.
  auto upper = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  };
  if (upper(piece.substr(0, 3)) != "%7B" || upper(piece.substr(39)) != "%7D") return false;
  for (char c : piece.substr(3, 36))
    if (!hex_or_dash(c)) return false;
  return true;
}

bool user_name_piece(std::string_view piece) {
  // Any percent escape is refused here; the braced form is the one place where escapes are
  // accepted.
  if (piece.find('%') != std::string_view::npos) return false;
  // One "~" is taken off before the check: "~ana" is tested as "ana", while "~~ana" leaves "~ana"
  // and fails on its first character.
  if (piece.starts_with('~')) piece.remove_prefix(1);
  if (piece == "." || piece == "..") return false;
  return slug_chars(piece, 127);
}

}  // namespace

bool is_bitbucket_https_remote(std::string_view address) {
  if (!plain_text(address)) return false;
  auto url = net::parse_absolute_url(address);
  return url && !url->has_user_info && remote_shape(*url);
}

std::optional<std::string> parse_bitbucket_remote(std::string_view address) {
  if (!plain_text(address)) return std::nullopt;
  auto url = net::parse_absolute_url(address);
  if (!url || !remote_shape(*url)) return std::nullopt;
  std::string text(address);
  // The user name is cut from the address text itself, within the part between "://" and the next
  // "/", "?" or "#", so an "@" in the path is not mistaken for its end.
  if (url->has_user_info) {
    const std::size_t start = text.find("://");
    if (start == std::string::npos) return std::nullopt;
    const std::size_t authority = start + 3;
    const std::size_t end = text.find_first_of("/?#", authority);
    const std::string_view host_part = std::string_view(text).substr(authority, end - authority);
    const std::size_t at = host_part.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view user = host_part.substr(0, at);
    for (char c : user)
      if (c < '0' || c > '9') return std::nullopt;  // a letter, a ":" (a password) or anything else
    // Removes the user name together with its "@": for "123@" the position is 3 and 4 bytes go.
    text.erase(authority, at + 1);
    // The first parse still describes the address with its user name, so the shortened text is
    // parsed afresh.
    url = net::parse_absolute_url(text);
    if (!url) return std::nullopt;
  }
  // The check runs on the very text that is returned, so a result of this function passes
  // is_bitbucket_https_remote.
  if (!is_bitbucket_https_remote(url->normalized)) return std::nullopt;
  return url->normalized;
}

bool is_valid_bitbucket_workspace_slug(std::string_view slug) { return slug_chars(slug, 128); }

bool is_valid_bitbucket_repository_slug(std::string_view slug) {
  if (slug == "." || slug == ".." || slug.ends_with('.')) return false;
  return slug_chars(slug, 100);
}

bool is_allowed_bitbucket_profile_url(std::string_view text) {
  auto url = net::parse_absolute_url(text);
  if (!url || url->scheme != "https" || url->host != credentials::kBitbucketWebHost) return false;
  if (url->has_user_info || url->effective_port != 443 || url->has_query || url->has_fragment) return false;
  if (!url->path.starts_with('/')) return false;
  auto pieces = path_pieces(url->path);
  // A trailing slash does not matter, as empty pieces are not counted.
  if (pieces.size() != 1) return false;
  return braced_identifier(pieces[0]) || user_name_piece(pieces[0]);
}

std::optional<RemoteRepository> remote_repository(std::string_view address) {
  if (!is_bitbucket_https_remote(address)) return std::nullopt;
  auto url = net::parse_absolute_url(address);
  // The check above has parsed this same text, so `url` holds a value here.
  auto pieces = path_pieces(url->path);
  if (pieces.size() != 2) return std::nullopt;
  RemoteRepository found{std::string(pieces[0]), std::string(pieces[1])};
  // One suffix is removed: "app.git" becomes "app", and "app.git.git" becomes "app.git". A
  // repository called just ".git" becomes empty and fails the slug check below.
  if (found.repository.size() >= 4 && found.repository.ends_with(".git"))
    found.repository.resize(found.repository.size() - 4);
  if (!is_valid_bitbucket_workspace_slug(found.workspace) || !is_valid_bitbucket_repository_slug(found.repository))
    return std::nullopt;
  return found;
}

}  // namespace tw::bitbucket
