#include "git/remotes/remote_urls.h"

#include "core/text.h"

namespace tw::git {

Result<std::vector<std::string>> read_remote_urls(std::string_view root, std::string_view name, RemoteSide side,
                                                  GitRunner& git) {
  GitArgs args = {"remote", "get-url"};
  if (side == RemoteSide::Push) args.emplace_back("--push");
  args.insert(args.end(), {"--all", "--end-of-options", std::string(name)});
  auto output = run_git(git, root, args);
  if (!output) return output.err();
  // Git prints each URL as its configuration holds it, then a newline: a blank or a carriage
  // return at either end is part of the address Git opens.
  std::vector<std::string> urls;
  for (std::string_view url : split(output.value(), '\n'))
    if (!url.empty()) urls.emplace_back(url);
  return urls;
}

Result<std::string> read_single_remote_url(std::string_view root, std::string_view name, RemoteSide side,
                                           GitRunner& git) {
  auto urls = read_remote_urls(root, name, side, git);
  if (!urls) return urls.err();
  if (urls.value().size() != 1)
    return Err(ErrKind::Validation, "El remoto «" + std::string(name) + "» tiene varias URL de " +
                                        (side == RemoteSide::Fetch ? "Fetch / Pull" : "Push") +
                                        "; edítalas desde Git para evitar perder destinos.");
  return std::move(urls.value().front());
}

namespace {

// Git's letters of a URL scheme or a remote helper's name: a letter or digit first, then
// also "+", "-" and ".".
bool is_scheme_char(char c, bool first) {
  const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return alphanumeric || (!first && (c == '+' || c == '-' || c == '.'));
}

}  // namespace

bool url_transport_allowed(std::string_view url) {
  std::size_t end = 0;
  while (end < url.size() && is_scheme_char(url[end], end == 0)) ++end;
  std::string_view after = url.substr(end);
  if (after.starts_with("::")) return false;
  // "scheme://": Git reads the scheme only when every letter before the first ":" is a
  // scheme letter; otherwise the text is a path or the scp-like form.
  if (end == 0 || !after.starts_with("://")) return true;
  static constexpr std::string_view kSchemes[] = {"https", "http", "ssh", "git+ssh", "ssh+git", "git", "file"};
  const std::string_view scheme = url.substr(0, end);
  for (std::string_view allowed : kSchemes)
    if (scheme == allowed) return true;
  return false;
}

Result<std::string> checked_remote_url(std::string_view url, std::string_view message) {
  std::string trimmed = trim(url);
  if (trimmed.empty() || trimmed.front() == '-') return Err(ErrKind::Validation, std::string(message));
  if (!url_transport_allowed(trimmed)) return Err(ErrKind::Validation, std::string(kTransportRefusal));
  return trimmed;
}

bool url_is_plain_for_credentials(std::string_view url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  std::size_t scheme = url.find("://");
  std::string_view after = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  std::string_view authority = after.substr(0, std::min(after.find_first_of("/?#"), after.size()));
  return authority.find('@') == authority.rfind('@');
}

}  // namespace tw::git
