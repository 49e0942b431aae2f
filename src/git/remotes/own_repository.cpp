#include "git/remotes/own_repository.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/text.h"
#include "git/remotes/local_address.h"
#include "git/remotes/remote_urls.h"

namespace tw::git {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> real_path(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real;
}

std::optional<fs::path> common_dir(GitCall call, GitRunner& git) {
  auto output = run_git(git, call);
  if (!output) return std::nullopt;
  return real_path(fs::path(trim(output.value())));
}

GitCall common_dir_call(std::string_view folder) {
  return GitCall{std::string(folder), {"rev-parse", "--path-format=absolute", "--git-common-dir"}, {}, std::nullopt};
}

// The repository Git's receiving side opens for a local address, as it looks for it: the
// first of "<folder>/.git", "<folder>", "<folder>.git/.git" and "<folder>.git" that is a file
// (a ".git" file naming the Git folder) or a Git folder; its common Git folder. None when
// there is none, or the file names no Git folder (Git stops there too).
std::optional<fs::path> opened_common_dir(std::string_view root, const std::string& folder, GitRunner& git) {
  const std::array<std::string, 4> candidates = {folder + "/.git", folder, folder + ".git/.git", folder + ".git"};
  for (const std::string& candidate : candidates) {
    std::error_code error;
    const fs::file_status status = fs::status(candidate, error);
    if (error || (!fs::is_regular_file(status) && !fs::is_directory(status))) continue;
    // Given as the Git folder, Git reads a ".git" file and checks a folder without looking
    // anywhere else.
    GitCall call = common_dir_call(root);
    call.env.emplace_back("GIT_DIR", candidate);
    auto found = common_dir(std::move(call), git);
    if (found || fs::is_regular_file(status)) return found;
  }
  return std::nullopt;
}

}  // namespace

bool remote_is_this_repository(std::string_view root, std::string_view remote, GitRunner& git) {
  auto urls = read_remote_urls(root, remote, RemoteSide::Push, git);
  if (!urls) return false;
  std::optional<fs::path> own;
  for (const std::string& url : urls.value()) {
    auto folder = local_transport_folder(root, url);
    if (!folder) continue;
    if (!own) own = common_dir(common_dir_call(root), git);
    if (!own) return false;
    if (opened_common_dir(root, *folder, git) == own) return true;
  }
  return false;
}

}  // namespace tw::git
