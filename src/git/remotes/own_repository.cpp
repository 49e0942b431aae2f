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

// `path` is `folder` or lies inside it (both real paths).
bool lies_in(const fs::path& path, const fs::path& folder) {
  auto inside = folder.begin();
  for (auto part = path.begin(); inside != folder.end(); ++part, ++inside)
    if (part == path.end() || *part != *inside) return false;
  return true;
}

// Whether a push into the repository whose common Git folder is `opened` writes the references
// of the repository whose common Git folder is `own`: the same folder, or one whose reference
// folders (refs, refs/heads, refs/tags, or a folder below the last two) lead out of it through a
// link into `own`. Git writes a reference by renaming its lock file inside the folder the link
// leads to. (A repository kept inside `own`, as a submodule's is, keeps its references in its
// own folder.)
bool writes_references_of(const fs::path& opened, const fs::path& own) {
  if (opened == own) return true;
  const auto leads_into_own = [&](const fs::path& folder) {
    auto real = real_path(folder);
    return real && !lies_in(*real, opened) && lies_in(*real, own);
  };
  for (const char* folder : {"refs", "refs/heads", "refs/tags"})
    if (leads_into_own(opened / folder)) return true;
  for (const char* folder : {"refs/heads", "refs/tags"}) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(opened / folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (it->is_symlink(ignored) && it->is_directory(ignored) && leads_into_own(it->path())) return true;
    }
  }
  return false;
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
    auto opened = opened_common_dir(root, *folder, git);
    if (opened && writes_references_of(*opened, *own)) return true;
  }
  return false;
}

}  // namespace tw::git
