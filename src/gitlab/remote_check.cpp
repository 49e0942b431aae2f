#include "gitlab/remote_check.h"

#include "gitlab/api_client.h"
#include "net/absolute_url.h"

namespace tw::gitlab {
namespace {

bool is_plain_gitlab_address(std::string_view url) {
  // Git reads a backslash in an address differently from the URL parser: such
  // an address never counts as GitLab's.
  if (url.find('\\') != std::string_view::npos) return false;
  auto parsed = net::parse_absolute_url(url);
  return parsed && parsed->scheme == "https" && parsed->host == kGitLabHost && !parsed->has_user_info &&
         parsed->effective_port == 443 && parsed->path.size() >= 2 && !parsed->has_query && !parsed->has_fragment;
}

}  // namespace

bool is_gitlab_remote(std::string_view url) { return is_plain_gitlab_address(url); }

bool is_gitlab_web_url(std::string_view url) { return is_plain_gitlab_address(url); }

}  // namespace tw::gitlab
