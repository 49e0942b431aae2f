// An address with a backslash is refused (parsers disagree on what it separates). The rest is
// read the way the web view's URL parser reads an https address (leading and trailing blanks
// dropped, "." and ".." segments resolved, the path percent-encoded, the default port
// dropped), then held against the interface's rules.
// Host names outside ASCII are refused instead of being mapped to ASCII.
#include "shell/link_allow_list.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/percent_decode.h"
#include "core/text.h"

namespace tw {
namespace {

// Kept equal to ui/src/shared/links/hosts.ts.
constexpr std::string_view kGitHubHost = "github.com";
// The host constants are written in lower case because they are compared byte for byte with a host
// that has already been lower-cased.
constexpr std::string_view kGitLabHost = "gitlab.com";
constexpr std::string_view kBitbucketHost = "bitbucket.org";
constexpr std::string_view kAtlassianAccountHost = "id.atlassian.com";
constexpr std::string_view kGitProjectHost = "git-scm.com";
// Sign-in addresses must name exactly these return addresses; a different path or an added slash
// is refused.
constexpr std::string_view kGitLabCallback = "https://auth.tarnwick.app/oauth/callback/gitlab";
constexpr std::string_view kBitbucketCallback = "https://auth.tarnwick.app/oauth/callback/bitbucket";

enum class Provider { None, GitHub, GitLab, Bitbucket };

Provider provider_of_host(std::string_view host) {
  if (host == kGitHubHost) return Provider::GitHub;
  if (host == kGitLabHost) return Provider::GitLab;
  if (host == kBitbucketHost) return Provider::Bitbucket;
  return Provider::None;
}

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Changes ASCII letters only. The bytes of a multi-byte UTF-8 character pass through as they are,
// so lowering cannot break one.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool is_slash(char c) { return c == '/' || c == '\\'; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// What the address parser keeps of an https address.
struct Address {
  std::string host;                  // percent-decoded, lower-cased
  bool default_port = true;          // no port, or 443
  std::string pathname;              // serialised, percent-encoded path
  std::optional<std::string> query;  // the text after "?" up to "#"
};

// decodeURIComponent: every "%" starts a pair of hex digits and the bytes are UTF-8.
std::optional<std::string> decode_segment(std::string_view text) {
  // Checked before decoding, so one malformed escape rejects the whole segment, as
  // decodeURIComponent throws on it.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '%' && !percent_escape_at(text, i)) return std::nullopt;
  std::string decoded = percent_decode(text);
  // Well-formed escapes can still yield bytes that are no text: "%FF" fails here.
  if (!tw::is_valid_utf8(decoded)) return std::nullopt;
  return decoded;
}

// Every byte for which `escaped` holds as "%XX" (upper-case hex), the others as they are.
template <class Escaped>
std::string percent_encode(std::string_view text, Escaped escaped) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // A plain char may be negative, and shifting it would give a negative index into kHex. As
    // unsigned, 0xC3 splits into 12 and 3 and comes out as "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (escaped(ch)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// encodeURIComponent.
std::string encode_component(std::string_view text) {
  // Letters, digits and the listed marks stay as they are; everything else is escaped, "/" and "%"
  // included. A decoded segment can therefore be joined into a path without creating a new
  // separator.
  return percent_encode(
      text, [](char ch) { return !is_alnum(ch) && std::string_view("-_.!~*'()").find(ch) == std::string_view::npos; });
}

// The path percent-encode set of the URL standard (controls never get this far).
std::string encode_path_segment(std::string_view text) {
  // "%" is not in the set, so escapes already present are not encoded twice: "a b%20c" becomes
  // "a%20b%20c". "?" and "#" need no entry because parse_https cuts the path before them.
  return percent_encode(text, [](char ch) {
    return static_cast<unsigned char>(ch) >= 0x80 || std::string_view(" \"<>`{}^").find(ch) != std::string_view::npos;
  });
}

// The URL standard also treats a dot written as "%2e", in either case, as a dot, so both spellings
// count here and in is_double_dot.
bool is_single_dot(std::string_view s) { return s == "." || lowered(s) == "%2e"; }
bool is_double_dot(std::string_view s) {
  const std::string l = lowered(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Builds the path segment by segment, resolving dots on the way: "/a/b/../c" pushes a and b, drops
// b, pushes c and gives "/a/c". The result always starts with a slash, and an empty path becomes
// "/".
std::string serialise_path(std::string_view text) {
  // `text` is empty or starts with a slash.
  std::vector<std::string> segments;
  if (text.empty()) return "/";
  text.remove_prefix(1);
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < text.size() && !is_slash(text[end])) ++end;
    const bool last = end == text.size();
    const std::string buffer = encode_path_segment(text.substr(start, end - start));
    if (is_double_dot(buffer)) {
      // Going up from the root is ignored, so "/../a" gives "/a".
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end leaves an empty segment behind, which keeps the closing slash:
      // "/a/b/.." gives "/a/".
      if (last) segments.emplace_back();
    } else if (is_single_dot(buffer)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(buffer);
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (const std::string& s : segments) out += "/" + s;
  return out;
}

// Takes the address apart from left to right: scheme, credentials, host, port, path, query. Any
// part that does not fit returns nullopt, which the caller treats as refused. The fragment is not
// stored, so checks that care about it look at the raw text.
std::optional<Address> parse_https(std::string_view raw) {
  std::string_view text = raw;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) return std::nullopt;
  for (char c : text.substr(0, colon))
    if (!is_alnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  if (lowered(text.substr(0, colon)) != "https") return std::nullopt;
  text.remove_prefix(colon + 1);
  while (!text.empty() && is_slash(text.front())) text.remove_prefix(1);

  const std::size_t authority_end = std::min(text.find_first_of("/\\?#"), text.size());
  std::string_view authority = text.substr(0, authority_end);
  std::string_view rest = text.substr(authority_end);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view credentials = authority.substr(0, at);
    if (!credentials.empty() && credentials != ":") return std::nullopt;  // a user name or password
    authority.remove_prefix(at + 1);
  }
  // Bracketed IPv6 hosts are refused here, which also means that the first colon found below can
  // only start the port.
  if (authority.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  const std::size_t port_colon = authority.find(':');
  const std::string_view host = authority.substr(0, port_colon);
  if (host.empty()) return std::nullopt;
  Address out;
  // Decoding comes before the ASCII test and the lower-casing, so an escaped byte cannot slip past
  // either: "%47itlab.com" is compared as "gitlab.com".
  const std::string decoded_host = percent_decode(host);
  for (char c : decoded_host)
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  out.host = lowered(decoded_host);
  if (port_colon != std::string_view::npos) {
    const std::string_view port = authority.substr(port_colon + 1);
    unsigned long value = 0;
    for (char c : port) {
      if (!is_digit(c)) return std::nullopt;
      value = value * 10 + static_cast<unsigned long>(c - '0');
      // Tested after each digit, so the value never goes above 655359 and cannot overflow, however
      // long the port text is.
      if (value > 65535) return std::nullopt;
    }
    // An empty port, as in "gitlab.com:/", counts as the default. Leading zeros do not matter,
    // since the number is compared: "0443" is 443.
    out.default_port = port.empty() || value == 443;
  }
  const std::size_t path_end = std::min(rest.find_first_of("?#"), rest.size());
  out.pathname = serialise_path(rest.substr(0, path_end));
  rest.remove_prefix(path_end);
  // The count is the distance to "#" less the "?" itself: in "?a=b#c" the "#" is at 4, so 3
  // characters, "a=b", are kept. Without a "#" the count is huge and substr stops at the end.
  if (!rest.empty() && rest.front() == '?') out.query = std::string(rest.substr(1, rest.find('#') - 1));
  return out;
}

// The interface strips leading and trailing slashes and splits at "/".
std::vector<std::string> path_segments(std::string_view pathname) {
  while (!pathname.empty() && pathname.front() == '/') pathname.remove_prefix(1);
  while (!pathname.empty() && pathname.back() == '/') pathname.remove_suffix(1);
  // Empty segments inside the path are kept for the callers to refuse: "/a//b/" gives "a", "" and
  // "b". The list is never empty, since "/" gives a single empty segment.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = pathname.find('/', start);
    out.emplace_back(pathname.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

bool contains_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return is_control(static_cast<unsigned char>(c)); });
}

// Holds a view and a reference, so the address text and the parsed Address must both outlive it.
struct Context {
  std::string_view raw;
  const Address& url;
  // Searches the raw text rather than the parsed query, so a lone "?" or "#" at the end already
  // makes the address not bare.
  bool bare() const {
    return url.default_port && raw.find('?') == std::string_view::npos && raw.find('#') == std::string_view::npos;
  }
  bool fragment() const { return raw.find('#') != std::string_view::npos; }
};

// Takes decoded segments and puts "/" between them, with none at either end.
std::string encoded_join(const std::vector<std::string>& part) {
  std::string path;
  for (std::size_t i = 0; i < part.size(); ++i) path += (i ? "/" : "") + encode_component(part[i]);
  return path;
}

// The repository page for a host and a path, as the interface builds it; empty when none.
std::optional<std::string> repository_web_address(std::string_view host, std::string_view path) {
  const std::string lower_host = lowered(host);
  const Provider provider = provider_of_host(lower_host);
  if (provider == Provider::None) return std::nullopt;
  const std::vector<std::string> raw = path_segments(path);
  // A repository needs at least an owner and a name; GitLab may have more segments, for nested
  // groups.
  if (raw.size() < 2) return std::nullopt;
  std::vector<std::string> segments;
  for (const std::string& segment : raw) {
    if (segment.empty()) return std::nullopt;
    auto decoded = decode_segment(segment);
    if (!decoded || *decoded == "." || *decoded == "..") return std::nullopt;
    // An escaped separator such as "%2F" would turn one segment into two once decoded, so it is
    // refused along with backslashes and controls.
    if (decoded->find_first_of("\\/") != std::string::npos || contains_control(*decoded)) return std::nullopt;
    segments.push_back(std::move(*decoded));
  }
  std::string& last = segments.back();
  // The clone form and the page form give the same address: "/team/tool.git" becomes "/team/tool".
  // A last segment that is nothing but ".git" has no name left and fails.
  if (last.ends_with(".git")) {
    last.resize(last.size() - 4);
    if (last.empty()) return std::nullopt;
  }
  if (provider == Provider::GitLab) {
    // GitLab puts a "-" segment between a project and its pages, so a path containing one is not
    // the project's own address. The other hosts take exactly two segments.
    if (std::find(segments.begin(), segments.end(), "-") != segments.end()) return std::nullopt;
  } else if (segments.size() != 2) {
    return std::nullopt;
  }
  std::string url = "https://" + lower_host;
  return url + "/" + encoded_join(segments);
}

// Rebuilds the address from the segments before a marker and accepts them only if they come back
// unchanged. For {"team", "tool.git"} the builder answers ".../team/tool", which differs from
// ".../team/tool.git", so the page is refused.
bool repository_part_maps_back(std::string_view host, const std::vector<std::string>& part) {
  const std::string path = encoded_join(part);
  auto address = repository_web_address(host, path);
  return address && *address == "https://" + std::string(host) + "/" + path;
}

// Git's rules for one component of a reference name, as the interface checks them.
bool is_valid_ref_component(const std::string& c) {
  if (c.empty() || c == "." || c == "..") return false;
  if (c.front() == '.' || c.back() == '.') return false;
  if (c.find("..") != std::string::npos || c.find("@{") != std::string::npos) return false;
  // Lower-casing maps the Kelvin sign to "k" as well.
  std::string folded = lowered(c);
  // The Kelvin sign is three bytes in UTF-8, which the ASCII-only lowering leaves alone. Replacing
  // it with "k" makes ".loc" plus that sign end in ".lock" and fail as well.
  for (std::size_t at; (at = folded.find("\xE2\x84\xAA")) != std::string::npos;) folded.replace(at, 3, "k");
  if (folded.ends_with(".lock")) return false;
  for (char ch : c) {
    const auto u = static_cast<unsigned char>(ch);
    // The first test covers the blank together with the controls below it. Bytes of 0x80 and above
    // pass, so names outside ASCII are allowed.
    if (u <= 0x20 || u == 0x7F || std::string_view("~^:?*[]\\").find(ch) != std::string_view::npos) return false;
  }
  return true;
}

// Decodes the path segments and fails as a whole if one is empty, malformed or hides a slash.
// Callers can thus rely on each entry being exactly one path component.
std::optional<std::vector<std::string>> decoded_segments(const Address& url, bool forbid_backslash_and_controls) {
  std::vector<std::string> out;
  for (const std::string& segment : path_segments(url.pathname)) {
    if (segment.empty()) return std::nullopt;
    auto value = decode_segment(segment);
    if (!value || value->find('/') != std::string::npos) return std::nullopt;
    if (forbid_backslash_and_controls && (value->find('\\') != std::string::npos || contains_control(*value)))
      return std::nullopt;
    out.push_back(std::move(*value));
  }
  return out;
}

// Finds where the repository part ends and the page part starts, or gives -1. On GitHub and
// Bitbucket that is always index 2, after owner and name. GitLab groups nest, so the first "-"
// followed by the wanted word is searched: "group/sub/tool/-/tree/main" gives 3.
int marker_index(Provider provider, const std::vector<std::string>& s, std::string_view github,
                 std::string_view bitbucket, std::string_view gitlab) {
  if (provider == Provider::GitHub) return s.size() > 2 && s[2] == github ? 2 : -1;
  if (provider == Provider::Bitbucket) return s.size() > 2 && s[2] == bitbucket ? 2 : -1;
  for (std::size_t i = 2; i + 1 < s.size(); ++i)
    if (s[i] == "-" && s[i + 1] == gitlab) return static_cast<int>(i);
  return -1;
}

// The limits count bytes, and both are inclusive. Bytes outside ASCII are neither alphanumeric nor
// in the extra sets used here, so they fail.
bool all_match(std::string_view text, std::size_t min, std::size_t max, std::string_view extra) {
  if (text.size() < min || text.size() > max) return false;
  return std::all_of(text.begin(), text.end(),
                     [&](char c) { return is_alnum(c) || extra.find(c) != std::string_view::npos; });
}

bool is_profile_page(const Context& ctx) {
  if (!ctx.bare()) return false;
  const Provider provider = provider_of_host(ctx.url.host);
  const auto segments = path_segments(ctx.url.pathname);
  if (provider == Provider::None || segments.size() != 1) return false;
  // The name is still percent-encoded here. It may be empty for the path "/", which the minimum
  // length in all_match catches before front() and back() are read.
  const std::string& name = segments[0];
  switch (provider) {
    case Provider::GitHub:
      return all_match(name, 1, 39, "-") && name.front() != '-' && name.back() != '-';
    case Provider::GitLab:
      return all_match(name, 1, 255, "_.-") && name != "." && name != "..";
    case Provider::Bitbucket: {
      std::string_view n = name;
      // Bitbucket's form in braces: serialise_path writes "{" and "}" as "%7B" and "%7D", so 36
      // characters between them make 3 + 36 + 3 = 42.
      if (n.size() == 42 && lowered(n.substr(0, 3)) == "%7b" && lowered(n.substr(39)) == "%7d")
        return std::all_of(n.begin() + 3, n.begin() + 39, [](char c) { return is_hex(c) || c == '-'; });
      // One leading "~" is allowed and not counted. What remains starts with a letter or digit and
      // is at most 127 bytes long.
      if (!n.empty() && n.front() == '~') n.remove_prefix(1);
      return !n.empty() && is_alnum(n.front()) && all_match(n.substr(1), 0, 126, "._-");
    }
    case Provider::None:
      break;
  }
  return false;
}

bool is_repository_page(const Context& ctx) {
  return ctx.bare() && repository_web_address(ctx.url.host, ctx.url.pathname).has_value();
}

bool is_branch_page(const Context& ctx) {
  if (!ctx.bare()) return false;
  const Provider provider = provider_of_host(ctx.url.host);
  // Backslashes and controls may pass at this point because is_valid_ref_component, run on each
  // segment below, refuses them.
  const auto segments = decoded_segments(ctx.url, false);
  if (provider == Provider::None || !segments || segments->size() < 4 ||
      !std::all_of(segments->begin(), segments->end(), is_valid_ref_component))
    return false;
  const int marker = marker_index(provider, *segments, "tree", "branch", "tree");
  if (marker < 0) return false;
  // Index of the first branch segment, past "tree" or past GitLab's "-" and "tree". In
  // "team/tool/-/tree/main" the marker is 2 and this is 4. A branch may hold slashes, so more
  // segments can follow, but at least one must.
  const std::size_t after = static_cast<std::size_t>(marker) + (provider == Provider::GitLab ? 2 : 1);
  if (after >= segments->size()) return false;
  return repository_part_maps_back(ctx.url.host, {segments->begin(), segments->begin() + marker});
}

// Takes shortened hashes from 7 digits up as well as longer ones to 64, in either case.
bool is_hex_hash(std::string_view text) {
  return text.size() >= 7 && text.size() <= 64 && std::all_of(text.begin(), text.end(), is_hex);
}

bool is_commit_page(const Context& ctx) {
  if (!ctx.bare()) return false;
  const Provider provider = provider_of_host(ctx.url.host);
  const auto segments = decoded_segments(ctx.url, true);
  if (provider == Provider::None || !segments) return false;
  // Number of leading segments that name the repository; it stays 2 except on GitLab, where it
  // becomes the position of "-".
  int end = 2;
  if (provider == Provider::GitHub || provider == Provider::Bitbucket) {
    if (segments->size() != 4 || (*segments)[2] != (provider == Provider::GitHub ? "commit" : "commits")) return false;
  } else {
    end = marker_index(provider, *segments, "", "", "commit");
    // Exactly "-", "commit" and the hash must follow the repository:
    // "group/sub/tool/-/commit/abc1234" has end 3 and 6 segments. Anything after the hash is
    // refused.
    if (end < 0 || segments->size() != static_cast<std::size_t>(end) + 3) return false;
  }
  if (!is_hex_hash(segments->back())) return false;
  return repository_part_maps_back(ctx.url.host, {segments->begin(), segments->begin() + end});
}

// The query's pairs as a form-encoded list: "+" is a blank, "%XX" a byte.
std::vector<std::pair<std::string, std::string>> query_pairs(const Address& url) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!url.query) return pairs;
  std::string_view query = *url.query;
  std::size_t start = 0;
  // The "<=" lets the loop end by itself: start moves to one past the size after the last piece.
  // Empty pieces are skipped, so "a=1&&b" gives a with "1" and b with an empty value.
  while (start <= query.size()) {
    std::size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) amp = query.size();
    std::string piece(query.substr(start, amp - start));
    if (!piece.empty()) {
      // Must come before the decoding, or a plus sign written as "%2B" would turn into a blank
      // too.
      std::replace(piece.begin(), piece.end(), '+', ' ');
      // Splits at the first "=", so a value may contain further ones.
      const std::size_t eq = piece.find('=');
      pairs.emplace_back(percent_decode(piece.substr(0, eq)),
                         eq == std::string::npos ? std::string() : percent_decode(piece.substr(eq + 1)));
    }
    start = amp + 1;
  }
  return pairs;
}

std::optional<std::string> query_value(const std::vector<std::pair<std::string, std::string>>& pairs,
                                       std::string_view key) {
  for (const auto& [k, v] : pairs)
    if (k == key) return v;
  return std::nullopt;
}

// Refusing repeated keys matters because query_value returns the first match: with
// "state=a&state=b" the value checked here might not be the one the site reads.
bool keys_unique_and_known(const std::vector<std::pair<std::string, std::string>>& pairs,
                           std::initializer_list<std::string_view> allowed) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (std::find(allowed.begin(), allowed.end(), pairs[i].first) == allowed.end()) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (pairs[j].first == pairs[i].first) return false;
  }
  return true;
}

// Matches the whole sign-in request, not just its path.
bool is_gitlab_authorize(const Context& ctx) {
  if (ctx.url.host != kGitLabHost || !ctx.url.default_port || ctx.url.pathname != "/oauth/authorize" || ctx.fragment())
    return false;
  const auto pairs = query_pairs(ctx.url);
  const std::initializer_list<std::string_view> allowed = {
      "client_id", "redirect_uri", "response_type", "scope", "state", "code_challenge", "code_challenge_method"};
  // With seven pairs, no repeats and only the seven known keys, each key must be present exactly
  // once.
  if (pairs.size() != allowed.size() || !keys_unique_and_known(pairs, allowed)) return false;
  auto value = [&](std::string_view key) { return query_value(pairs, key).value_or(""); };
  std::vector<std::string> scopes;
  const std::string scope = value("scope");
  // Splits at single blanks, so a doubled, leading or trailing blank yields an empty scope, which
  // the comparison below refuses.
  for (std::size_t start = 0;;) {
    const std::size_t blank = scope.find(' ', start);
    scopes.push_back(scope.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  const std::array<std::string_view, 4> wanted = {"read_user", "read_api", "read_repository", "api"};
  std::vector<std::string> sorted = scopes;
  std::sort(sorted.begin(), sorted.end());
  // The scopes may come in any order: four entries, no two alike and each one wanted, can only be
  // the full set. Sorting a copy puts equal entries side by side for adjacent_find.
  const bool scopes_ok =
      scopes.size() == wanted.size() && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() &&
      std::all_of(scopes.begin(), scopes.end(),
                  [&](const std::string& s) { return std::find(wanted.begin(), wanted.end(), s) != wanted.end(); });
  return !value("client_id").empty() && !value("state").empty() && !value("code_challenge").empty() &&
         value("redirect_uri") == kGitLabCallback && value("response_type") == "code" &&
         value("code_challenge_method") == "S256" && scopes_ok;
}

bool is_bitbucket_authorize(const Context& ctx) {
  if (ctx.url.host != kBitbucketHost || !ctx.url.default_port || ctx.url.pathname != "/site/oauth2/authorize" ||
      ctx.fragment())
    return false;
  const auto pairs = query_pairs(ctx.url);
  // The number of pairs is not fixed as it is for GitLab, so "scope" may be left out. The other
  // four are required by the tests below, where a missing key compares unequal or counts as empty.
  if (!keys_unique_and_known(pairs, {"client_id", "redirect_uri", "response_type", "state", "scope"})) return false;
  return !query_value(pairs, "client_id").value_or("").empty() && !query_value(pairs, "state").value_or("").empty() &&
         query_value(pairs, "response_type") == "code" && query_value(pairs, "redirect_uri") == kBitbucketCallback;
}

// The path must equal a listed one to the last character: "/install/" is accepted but "/install"
// is not.
bool is_fixed_page(const Context& ctx, std::string_view host, std::initializer_list<std::string_view> paths) {
  return ctx.url.host == host && std::find(paths.begin(), paths.end(), ctx.url.pathname) != paths.end() && ctx.bare();
}

}  // namespace

bool is_allowed_external_url(std::string_view text) {
  // Runs before the parsing because the path encoder has no rule for controls, and the later steps
  // take the text to be valid UTF-8.
  if (contains_control(text) || !tw::is_valid_utf8(text)) return false;
  // The web view's parser reads "\" as "/", other parsers (the browser the address goes to,
  // among them) may read "https://github.com\@evil.example/" as a sign-in to evil.example:
  // an address with one is never opened.
  if (text.find('\\') != std::string_view::npos) return false;
  const auto url = parse_https(text);
  if (!url) return false;
  // GitHub is accepted on host and port alone, whatever the path, query or fragment. The other
  // hosts need one of the checks below to match.
  if (url->host == kGitHubHost && url->default_port) return true;
  const Context ctx{text, *url};
  return is_profile_page(ctx) || is_repository_page(ctx) || is_branch_page(ctx) || is_commit_page(ctx) ||
         is_fixed_page(ctx, kGitLabHost, {"/-/profile/applications"}) || is_gitlab_authorize(ctx) ||
         is_bitbucket_authorize(ctx) ||
         is_fixed_page(ctx, kAtlassianAccountHost, {"/manage-profile/security/api-tokens"}) ||
         is_fixed_page(ctx, kGitProjectHost, {"/install/", "/install/windows", "/install/mac", "/install/linux"});
}

}  // namespace tw
