/*
 * Checks whether a file on disk still holds a version Git recorded for a path, and writes such a
 * version out to another file. Raw diffs are parsed into a mode and blob per path, in maps the
 * caller owns; those entries are then handed to the comparing and writing functions. Both take
 * their bytes from the same blob helper, so a version written out here compares equal later.
 */
#include "git/operations/written_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "platform/local_files.h"

namespace tw::git::operations {
namespace {

// The blob `blob` as it is stored, or, with `path`, as Git writes it at that path; none when Git
// cannot give it.
std::optional<std::string> blob_bytes(std::string_view folder, const std::string& blob, const std::string* path,
                                      GitRunner& git) {
  // With a path, Git applies the conversions its attributes set there, line endings for example,
  // so the bytes match a checked-out file rather than the stored blob.
  GitArgs args = path ? GitArgs{"cat-file", "--filters", "--path=" + *path, "--end-of-options", blob}
                      : GitArgs{"cat-file", "blob", "--end-of-options", blob};
  platform::ChildOutcome written = git.run(GitCall{std::string(folder), std::move(args)});
  if (written.failure != platform::ChildFailure::None || written.exit_code != 0) return std::nullopt;
  return std::move(written.out);
}

}  // namespace

// Checks the parents only: for "a/b/c" it examines "a" and "a/b", and leaves "c" to the caller,
// since it may itself be a link. A missing parent also gives false.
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
  // A link entry found on disk as a regular file falls through to the byte comparison below,
  // because Git writes links that way where symlinks are turned off.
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
  // Comparing sizes first spares reading a file that cannot match.
  if (!written || static_cast<std::uintmax_t>(info.st_size) != written->size()) return false;
  return platform::file_holds(at, *written);
}

// None means Git failed; an empty string means it ran and listed nothing. Callers rely on the
// difference.
std::optional<std::string> raw_output(std::string_view folder, GitArgs args, GitRunner& git) {
  platform::ChildOutcome run = git.run(GitCall{std::string(folder), std::move(args)});
  if (run.failure != platform::ChildFailure::None || run.exit_code != 0) return std::nullopt;
  return std::move(run.out);
}

// `side` is 0 for the old version and 1 for the new. From ":100644 100755 aaa bbb M", side 0 notes
// 100644 with aaa, side 1 notes 100755 with bbb.
bool note_diff_entries(std::string_view folder, GitArgs args, std::size_t side, WrittenEntries& written,
                       GitRunner& git) {
  // A side of a raw diff that holds nothing.
  constexpr std::string_view kNoEntry = "000000";
  auto listed = raw_output(folder, std::move(args), git);
  if (!listed) return false;
  // Each change is ":mode mode blob blob status", then its path, NUL-separated.
  const std::vector<std::string_view> fields = split(*listed, '\0');
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    if (fields[i].empty() || fields[i].front() != ':') continue;
    const std::vector<std::string_view> words = split_whitespace(fields[i].substr(1));
    // Stepping past the path here keeps a file name that starts with ":" from being read as the
    // next change.
    const std::string_view path = fields[++i];
    if (words.size() < 4 || path.empty()) continue;
    // The path gets its key even when this side has no entry, so a file added since HEAD is still
    // known as changed, with an empty list.
    std::vector<TreeEntry>& entries = written[std::string(path)];
    if (words[side] != kNoEntry) entries.push_back(TreeEntry{std::string(words[side]), std::string(words[2 + side])});
  }
  return true;
}

// A failed listing counts as no conflicts, so the caller then leaves AUTO_MERGE unread.
bool stopped_on_conflicts(std::string_view folder, GitRunner& git) {
  auto listed = raw_output(folder, {"ls-files", "-z", "--unmerged"}, git);
  return listed && !listed->empty();
}

// A staged deletion leaves an empty list and is skipped, as is a submodule, whose identifier names
// a commit and not a blob.
bool staged_entries(std::string_view folder, std::map<std::string, TreeEntry>& staged, GitRunner& git) {
  WrittenEntries index;
  if (!note_diff_entries(folder, {"diff-index", "--cached", "-z", "--raw", "--no-abbrev", "--no-renames", "HEAD", "--"},
                         1, index, git))
    return false;
  // A conflict's side shows as no entry: only stage 0 is ever a staged version.
  for (auto& [path, entries] : index)
    if (entries.size() == 1 && entries.front().mode != "160000") staged[path] = std::move(entries.front());
  return true;
}

// `path` only selects the conversions; `file` is what gets compared, and may bear another name,
// such as one ending in ".preparado". The executable bit is not compared.
bool entry_file_holds(std::string_view folder, const std::string& path, const TreeEntry& entry, const std::string& file,
                      GitRunner& git) {
  const bool link = entry.mode == "120000";
  auto bytes = blob_bytes(folder, entry.blob, link ? nullptr : &path, git);
  if (!bytes) return false;
  if (link) {
    std::error_code failed;
    const std::string target = std::filesystem::read_symlink(file, failed).string();
    return !failed && target == *bytes;
  }
  return platform::file_holds(file, *bytes);
}

// Returns 0 or an errno value. EEXIST means the name is taken, and move_entries answers it by
// trying the next name.
int write_entry_file(std::string_view folder, const std::string& path, const TreeEntry& entry, const std::string& to,
                     GitRunner& git) {
  const bool link = entry.mode == "120000";
  auto bytes = blob_bytes(folder, entry.blob, link ? nullptr : &path, git);
  if (!bytes) return EIO;
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::path(to).parent_path(), failed);
  if (failed) return failed.value();
  if (link) return ::symlink(bytes->c_str(), to.c_str()) == 0 ? 0 : errno;
  const int fd =
      ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, entry.mode == "100755" ? 0755 : 0644);
  if (fd < 0) return errno;
  int code = 0;
  if (!platform::write_all(fd, *bytes) || ::fsync(fd) != 0) code = errno != 0 ? errno : EIO;
  if (::close(fd) != 0 && code == 0) code = errno;
  // The exclusive open succeeded, so the partial file is this call's own and can go without
  // touching anyone else's.
  if (code != 0) ::unlink(to.c_str());
  return code;
}

}  // namespace tw::git::operations
