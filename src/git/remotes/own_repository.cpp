#include "git/remotes/own_repository.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/text.h"
#include "git/remotes/remote_urls.h"

namespace tw::git {
namespace {

namespace fs = std::filesystem;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The local folder a URL names, as Git's local transport reads it: a file:// URL (its host
// dropped, percent escapes decoded), or a text without a ":" before its first "/" (any
// other URL, "scheme://...", "helper::..." or an scp-like "host:path", has one). Relative
// paths are taken from the root, where the push runs. None for anything else.
std::optional<fs::path> local_folder(std::string_view root, std::string_view url) {
  constexpr std::string_view kFile = "file://";
  if (starts_with(url, kFile)) {
    std::string_view rest = url.substr(kFile.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return fs::path(percent_decoded(rest.substr(slash)));
  }
  const std::size_t colon = url.find(':');
  if (colon != std::string_view::npos && colon < url.find('/')) return std::nullopt;
  fs::path path{std::string(url)};
  return path.is_absolute() ? path : fs::path(std::string(root)) / path;
}

std::optional<fs::path> real_path(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real;
}

// The common Git folder of the repository that `folder` itself is (its work tree, with a
// .git inside, or a Git folder), never one found above it; none when it is no repository.
std::optional<fs::path> common_dir_of(const fs::path& folder, GitRunner& git) {
  auto real = real_path(folder);
  if (!real || !fs::is_directory(*real)) return std::nullopt;
  GitCall call{real->string(), {"rev-parse", "--path-format=absolute", "--git-common-dir"}, {}, std::nullopt};
  // Git looks no higher than the folder: a folder inside a repository is not that repository.
  call.env.emplace_back("GIT_CEILING_DIRECTORIES", real->parent_path().string());
  auto output = run_git(git, call);
  if (!output) return std::nullopt;
  return real_path(fs::path(trim(output.value())));
}

}  // namespace

bool remote_is_this_repository(std::string_view root, std::string_view remote, GitRunner& git) {
  auto urls = read_remote_urls(root, remote, RemoteSide::Push, git);
  if (!urls) return false;
  std::optional<fs::path> own;
  for (const std::string& url : urls.value()) {
    auto folder = local_folder(root, url);
    if (!folder) continue;
    if (!own) own = common_dir_of(fs::path(std::string(root)), git);
    if (!own) return false;
    // As Git opens a local repository: the folder itself (or its .git), else "<folder>.git".
    auto theirs = common_dir_of(*folder, git);
    if (!theirs) theirs = common_dir_of(fs::path(folder->string() + ".git"), git);
    if (theirs == own) return true;
  }
  return false;
}

}  // namespace tw::git
