/*
 * Builds a before and after preview of a file whose extension is in a fixed table, with the bytes
 * of each side in base64. read_file_preview checks the paths and the type, then picks the two
 * versions by the request's source: HEAD and index, index and work tree, or a commit and its
 * parent. A side that cannot be read does not fail the request; it carries a status instead. Sizes
 * are checked before content is loaded, so an oversized file is reported without its bytes.
 */
#include "git/file_preview.h"

#include "core/base64.h"
#include "core/text.h"
#include "git/file_diff.h"
#include "git/runner.h"
#include "git/validators.h"
#include "git/worktree_files.h"

namespace tw::git {
namespace {

struct ExtensionRow {
  std::string_view extension;
  PreviewType type;
};

// Extensions stand here in lower case because the lookup lowers the path's extension and then
// compares for equality; an upper-case row would not match.
constexpr ExtensionRow kExtensions[] = {
    {"png", {"image/png", "image"}},    {"jpg", {"image/jpeg", "image"}},    {"jpeg", {"image/jpeg", "image"}},
    {"jfif", {"image/jpeg", "image"}},  {"gif", {"image/gif", "image"}},     {"webp", {"image/webp", "image"}},
    {"avif", {"image/avif", "image"}},  {"svg", {"image/svg+xml", "image"}}, {"bmp", {"image/bmp", "image"}},
    {"ico", {"image/x-icon", "image"}}, {"pdf", {"application/pdf", "pdf"}}, {"mp3", {"audio/mpeg", "audio"}},
    {"wav", {"audio/wav", "audio"}},    {"ogg", {"audio/ogg", "audio"}},     {"oga", {"audio/ogg", "audio"}},
    {"opus", {"audio/ogg", "audio"}},   {"flac", {"audio/flac", "audio"}},   {"m4a", {"audio/mp4", "audio"}},
    {"aac", {"audio/aac", "audio"}},    {"mp4", {"video/mp4", "video"}},     {"m4v", {"video/mp4", "video"}},
    {"webm", {"video/webm", "video"}},  {"ogv", {"video/ogg", "video"}},     {"mov", {"video/quicktime", "video"}},
};

PreviewSide side(std::string status, std::optional<std::uint64_t> size = std::nullopt) {
  return PreviewSide{std::move(status), size, std::nullopt};
}

// Keeps the last component that is neither empty nor ".", so "a/b.png/" and "a/b.png/." both give
// "b.png". The result is empty if there is none.
std::string_view file_name(std::string_view path) {
  std::string_view name;
  for (std::string_view component : split(path, '/'))
    if (!component.empty() && component != ".") name = component;
  return name;
}

// Without a parent in the request, the commit's first parent is looked up. That lookup fails for a
// root commit, and the before side is then "missing" rather than an error. A merge can be shown
// against another parent by naming it in parent_hash.
Result<FilePreview> commit_sides(std::string_view root, const FilePreviewRequest& request,
                                 const std::string& older_path, FilePreview preview, GitRunner& git) {
  if (!request.commit_hash) return Err(ErrKind::Validation, "Selecciona un commit para visualizar el archivo.");
  const std::string& commit = *request.commit_hash;
  if (auto valid = validate_commit_hash(commit); !valid) return valid.err();
  std::optional<std::string> parent;
  if (request.parent_hash) {
    if (auto valid = validate_commit_hash(*request.parent_hash); !valid) return valid.err();
    parent = request.parent_hash;
  } else if (auto found = run_git(git, root, {"rev-parse", "--verify", commit + "^"})) {
    parent = trim(found.value());
  }
  preview.before = parent ? read_blob_preview(root, *parent + ":" + older_path, git) : side("missing");
  preview.after = read_blob_preview(root, commit + ":" + request.file_path, git);
  return preview;
}

}  // namespace

// Only the text after the last dot counts: "photo.PNG" becomes "png" and matches, while "a.tar.gz"
// is looked up as "gz" and finds nothing. A leading dot (".png") or a trailing one ("photo.")
// means no extension.
std::optional<PreviewType> preview_type_for_path(std::string_view path) {
  std::string_view name = file_name(path);
  if (name.empty() || name == "..") return std::nullopt;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (const ExtensionRow& row : kExtensions)
    if (row.extension == extension) return row.type;
  return std::nullopt;
}

// The limit itself is still allowed; one byte more gives "too-large" with the size of the bytes
// passed in.
PreviewSide build_preview_side(std::string bytes) {
  if (bytes.size() > PREVIEW_SIZE_LIMIT) return side("too-large", bytes.size());
  PreviewSide ready = side("ready", bytes.size());
  ready.base64 = base64_encode(bytes);
  return ready;
}

// The size is asked first so that a large blob is not read into memory. A failed or unparsable
// size means "missing", which covers a path absent from that version; a failure after that means
// "unavailable", since the object was found.
PreviewSide read_blob_preview(std::string_view root, const std::string& spec, GitRunner& git) {
  auto size_text = run_git(git, root, {"cat-file", "-s", spec});
  if (!size_text) return side("missing");
  auto size = parse_u64(trim_view(size_text.value()));
  if (!size) return side("missing");
  if (*size > PREVIEW_SIZE_LIMIT) return side("too-large", *size);
  platform::ChildOutcome run = git.run(GitCall{std::string(root), {"cat-file", "blob", spec}});
  if (run.failure != platform::ChildFailure::None || run.exit_code != 0) return side("unavailable", *size);
  return build_preview_side(std::move(run.out));
}

PreviewSide read_worktree_preview(std::string_view root, std::string_view file_path) {
  WorktreeFile file = open_worktree_file(root, file_path);
  switch (file.state) {
    case WorktreeOpen::Opened:
      break;
    case WorktreeOpen::Missing:
      return side("missing");
    case WorktreeOpen::Unreadable:
      return side("unavailable", file.size);
    default:
      return side("unavailable");
  }
  // The descriptor is open at this point, so the early return also goes through read_and_close,
  // asking for no bytes.
  if (file.size > PREVIEW_SIZE_LIMIT) {
    std::string ignored;
    read_and_close(file.fd, 0, ignored);
    return side("too-large", file.size);
  }
  std::string bytes;
  // The file can grow after its size was taken. Reading up to one byte past the limit lets
  // build_preview_side see that and answer "too-large" instead of passing a cut file as whole.
  if (!read_and_close(file.fd, PREVIEW_SIZE_LIMIT + 1, bytes)) return side("unavailable", file.size);
  return build_preview_side(std::move(bytes));
}

Result<FilePreview> read_file_preview(const std::string& root, const FilePreviewRequest& request, GitRunner& git) {
  if (auto pathspecs = collect_pathspecs(request.file_path, request.old_path); !pathspecs) return pathspecs.err();
  auto type = preview_type_for_path(request.file_path);
  if (!type) return Err(ErrKind::Validation, "Este formato no tiene vista previa integrada.");
  // The older side of a rename lives under its former path; without a rename both sides share one
  // path.
  const std::string& older_path = request.old_path ? *request.old_path : request.file_path;
  FilePreview preview{*type, {}, {}};
  if (request.source == "staged") {
    preview.before = read_blob_preview(root, "HEAD:" + older_path, git);
    preview.after = read_blob_preview(root, index_blob(request.file_path), git);
  } else if (request.source == "commit") {
    return commit_sides(root, request, older_path, std::move(preview), git);
  } else if (request.source == "unstaged") {
    preview.before = read_blob_preview(root, index_blob(request.file_path), git);
    // A rename not yet staged has no index entry under the new path, so the old path's entry is
    // tried. A "too-large" or "unavailable" entry is kept, because it does exist.
    if (preview.before.status == "missing" && request.old_path)
      preview.before = read_blob_preview(root, index_blob(*request.old_path), git);
    preview.after = read_worktree_preview(root, request.file_path);
  } else {
    return Err(ErrKind::Validation, "La versión de vista previa no es válida.");
  }
  return preview;
}

// Only a "ready" side has base64. A "missing" one has no size either, while "too-large" keeps it.
Json to_json(const PreviewSide& side) {
  Json out = Json::object();
  out["status"] = side.status;
  out["size"] = optional_json(side.size);
  out["base64"] = optional_json(side.base64);
  return out;
}

Json to_json(const FilePreview& preview) {
  Json out = Json::object();
  out["mimeType"] = std::string(preview.type.mime_type);
  out["kind"] = std::string(preview.type.kind);
  out["before"] = to_json(preview.before);
  out["after"] = to_json(preview.after);
  return out;
}

}  // namespace tw::git
