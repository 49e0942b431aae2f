// The two versions of an image, audio, video or PDF file as Base64 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

inline constexpr std::uint64_t PREVIEW_SIZE_LIMIT = 33'554'432;

struct PreviewType {
  std::string_view mime_type;
  std::string_view kind;
};

struct PreviewSide {
  std::string status;  // "ready", "missing", "too-large" or "unavailable"
  std::optional<std::uint64_t> size;
  std::optional<std::string> base64;
};

struct FilePreview {
  PreviewType type;
  PreviewSide before;
  PreviewSide after;
};

struct FilePreviewRequest {
  std::string repo_path;
  std::string file_path;
  std::optional<std::string> old_path;
  std::string source;  // "staged", "commit" or "unstaged"
  std::optional<std::string> commit_hash;
  std::optional<std::string> parent_hash;
};

// By the extension of the path's file name, ASCII case-insensitive.
std::optional<PreviewType> preview_type_for_path(std::string_view path);

PreviewSide build_preview_side(std::string bytes);
PreviewSide read_blob_preview(std::string_view root, const std::string& spec, GitRunner& git);
PreviewSide read_worktree_preview(std::string_view root, std::string_view file_path);

// In a repository root already resolved (the dispatcher's repository argument); the request's folder is unused.
Result<FilePreview> read_file_preview(const std::string& root, const FilePreviewRequest& request, GitRunner& git);

Json to_json(const PreviewSide& side);
Json to_json(const FilePreview& preview);

}  // namespace tw::git
