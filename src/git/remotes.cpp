#include "git/remotes.h"

#include "core/text.h"
#include "git/runner.h"

namespace tw::git {
namespace {

std::string_view strip_parentheses(std::string_view token) {
  while (!token.empty() && (token.front() == '(' || token.front() == ')')) token.remove_prefix(1);
  while (!token.empty() && (token.back() == '(' || token.back() == ')')) token.remove_suffix(1);
  return token;
}

bool is_kind(std::string_view token) {
  std::string_view kind = strip_parentheses(token);
  return kind == "fetch" || kind == "push";
}

struct RemoteLine {
  std::string_view name, url, kind;
};

// Git prints "name<TAB>url (kind)", sometimes followed by a partial-clone filter such as
// "[blob:none]". The URL is everything between the TAB and the kind token, so a local
// folder with spaces in its name survives.
bool read_line(std::string_view line, RemoteLine& out) {
  std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) {
    auto tokens = split_whitespace(line);
    if (tokens.size() < 3) return false;
    out = {tokens[0], tokens[1], strip_parentheses(tokens[2])};
    return true;
  }
  out.name = trim_view(line.substr(0, tab));
  std::string_view rest = line.substr(tab + 1);
  auto tokens = split_whitespace(rest);
  for (std::size_t i = tokens.size(); i-- > 1;) {
    if (!is_kind(tokens[i])) continue;
    std::size_t url_end = static_cast<std::size_t>(tokens[i].data() - rest.data());
    out.url = trim_view(rest.substr(0, url_end));
    out.kind = strip_parentheses(tokens[i]);
    return !out.name.empty() && !out.url.empty();
  }
  return false;
}

}  // namespace

std::string mask_remote_url(std::string_view url) {
  std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  std::string_view prefix = url.substr(0, scheme + 3);
  std::string_view after = url.substr(scheme + 3);
  std::size_t authority_end = std::min(after.find_first_of("/?#"), after.size());
  std::string_view authority = after.substr(0, authority_end);
  std::string_view rest = after.substr(authority_end);
  std::string_view path = rest.substr(0, std::min(rest.find_first_of("?#"), rest.size()));
  std::string masked(prefix);
  std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) {
    masked += authority;
  } else {
    masked += "***@";
    masked += authority.substr(at + 1);
  }
  masked += path;
  return masked;
}

std::vector<GitRemote> parse_remotes(std::string_view text) {
  std::vector<GitRemote> remotes;
  for (std::string_view line : split_lines(text)) {
    RemoteLine parsed;
    if (!read_line(line, parsed)) continue;
    if (parsed.kind != "fetch" && parsed.kind != "push") continue;
    std::string url = mask_remote_url(parsed.url);
    GitRemote* target = nullptr;
    for (auto& remote : remotes)
      if (remote.name == parsed.name) target = &remote;
    if (target == nullptr) {
      remotes.push_back(GitRemote{std::string(parsed.name), "", ""});
      target = &remotes.back();
    }
    (parsed.kind == "fetch" ? target->fetch_url : target->push_url) = std::move(url);
  }
  return remotes;
}

Result<std::vector<GitRemote>> read_remotes(std::string_view root, GitRunner& git) {
  auto output = run_git(git, root, {"remote", "-v"});
  if (!output) return output.err();
  return parse_remotes(output.value());
}

Json to_json(const GitRemote& remote) {
  Json out = Json::object();
  out["name"] = remote.name;
  out["fetchUrl"] = remote.fetch_url;
  out["pushUrl"] = remote.push_url;
  return out;
}

}  // namespace tw::git
