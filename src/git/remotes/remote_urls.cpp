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
  std::vector<std::string> urls;
  for (std::string_view line : split_lines(output.value())) {
    std::string_view url = trim_view(line);
    if (!url.empty()) urls.emplace_back(url);
  }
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

Result<std::string> checked_remote_url(std::string_view url, std::string_view message) {
  std::string trimmed = trim(url);
  if (trimmed.empty() || trimmed.front() == '-') return Err(ErrKind::Validation, std::string(message));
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
