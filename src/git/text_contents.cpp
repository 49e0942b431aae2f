/*
 * Gives the text of one side of a diff as a whole string or as nothing, never as a shortened one.
 * Both readers compare the size with TEXT_CONTENTS_LIMIT before loading any content, then refuse
 * bytes that hold a NUL. The results fill the two sides of DiffContents, which to_json turns into
 * one object.
 */
#include "git/text_contents.h"

#include "core/text.h"
#include "git/runner.h"
#include "git/worktree_files.h"

namespace tw::git {

std::optional<std::string> read_blob_text(std::string_view root, const std::string& blob_name, GitRunner& git) {
  auto size_text = run_git(git, root, {"cat-file", "-s", blob_name});
  if (!size_text) return std::nullopt;
  // A blob of exactly 2,097,152 bytes still passes; one byte more, or a size that does not parse,
  // gives none before the content is requested.
  auto size = parse_u64(trim_view(size_text.value()));
  if (!size || *size > TEXT_CONTENTS_LIMIT) return std::nullopt;
  auto content = run_git(git, root, {"cat-file", "blob", blob_name});
  if (!content || content.value().find('\0') != std::string::npos) return std::nullopt;
  return std::move(content).value();
}

std::optional<std::string> read_worktree_text(std::string_view root, std::string_view relative_path) {
  WorktreeFile file = open_worktree_file(root, relative_path);
  if (file.state != WorktreeOpen::Opened) return std::nullopt;
  if (file.size > TEXT_CONTENTS_LIMIT) {
    std::string ignored;
    // Reading zero bytes is how the descriptor is closed on this early way out.
    read_and_close(file.fd, 0, ignored);
    return std::nullopt;
  }
  std::string bytes;
  // One byte past the limit tells a file that grew since its metadata was read.
  if (!read_and_close(file.fd, TEXT_CONTENTS_LIMIT + 1, bytes)) return std::nullopt;
  // Because up to limit + 1 bytes were requested, a size of 2,097,153 here means the file is too
  // long, not that it was cut to fit.
  if (bytes.size() > TEXT_CONTENTS_LIMIT || !is_valid_utf8(bytes) || bytes.find('\0') != std::string::npos)
    return std::nullopt;
  return bytes;
}

// Both keys are set even when a side has no text.
Json to_json(const DiffContents& contents) {
  Json out = Json::object();
  out["before"] = optional_json(contents.before);
  out["after"] = optional_json(contents.after);
  return out;
}

}  // namespace tw::git
