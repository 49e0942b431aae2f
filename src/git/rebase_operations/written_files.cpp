#include "git/rebase_operations/written_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

// The blob `blob` as it is stored, or, with `path`, as Git writes it at that path; none when Git
// cannot give it.
std::optional<std::string> blob_bytes(std::string_view folder, const std::string& blob, const std::string* path,
                                      GitRunner& git) {
  GitArgs args = path ? GitArgs{"cat-file", "--filters", "--path=" + *path, "--end-of-options", blob}
                      : GitArgs{"cat-file", "blob", "--end-of-options", blob};
  platform::ChildOutcome written = git.run(GitCall{std::string(folder), std::move(args)});
  if (written.failure != platform::ChildFailure::None || written.exit_code != 0) return std::nullopt;
  return std::move(written.out);
}

}  // namespace

bool no_link_on_the_way(std::string_view folder, const std::string& path) {
  std::string at(folder);
  const std::vector<std::string_view> parts = split(path, '/');
  for (std::string_view part : parts)
    if (part.empty() || part == "." || part == "..") return false;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    at += "/" + std::string(parts[i]);
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

bool holds_entry(std::string_view folder, const std::string& path, const TreeEntry& entry, GitRunner& git) {
  const bool link = entry.mode == "120000";
  if (!link && entry.mode != "100644" && entry.mode != "100755") return false;
  const std::string at = std::string(folder) + "/" + path;
  struct stat info {};
  if (::lstat(at.c_str(), &info) != 0 || !no_link_on_the_way(folder, path)) return false;
  if (link && S_ISLNK(info.st_mode)) {
    std::error_code failed;
    const std::string target = std::filesystem::read_symlink(at, failed).string();
    auto text = blob_bytes(folder, entry.blob, nullptr, git);
    return !failed && text && *text == target;
  }
  if (!S_ISREG(info.st_mode)) return false;
  if (!link && ((info.st_mode & S_IXUSR) != 0) != (entry.mode == "100755")) return false;
  // Git writes a link's text into a file as it is, with no filter.
  auto written = blob_bytes(folder, entry.blob, link ? nullptr : &path, git);
  if (!written || static_cast<std::uintmax_t>(info.st_size) != written->size()) return false;
  return platform::file_holds(at, *written);
}

}  // namespace tw::git::rebases
