/*
 * Turns outside input into something Git may be given, or into an error with a fixed message. The
 * path checks build on each other: validate_relative_path looks at the text alone, the single-file
 * and pathspec checks start from it, and validate_work_tree_path goes on to ask Git and the file
 * system where the path really leads. The commit hash check is also pure text, while the root and
 * branch checks run Git after their own cheap tests. Nothing is kept between calls, so a result
 * holds for the moment it was made.
 */
#include "git/validators.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/text.h"
#include "git/runner.h"

namespace tw::git {
namespace {

constexpr const char* kNotRelative = "La ruta del archivo debe ser relativa al repositorio.";
constexpr const char* kInGitFolder = "La ruta está dentro de la carpeta interna de Git (.git) y no se puede usar.";
constexpr const char* kNotOneFile = "La ruta debe nombrar un solo archivo.";

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Setting bit 0x20 folds an ASCII capital to its small letter, so ".GIT" and ".Git" match too. The
// length test comes first, which keeps ".gitignore" and ".github" allowed.
bool is_dot_git(std::string_view part) {
  if (part.size() != 4 || part[0] != '.') return false;
  for (std::size_t i = 1; i < 4; ++i)
    if ((part[i] | 0x20) != ".git"[i]) return false;
  return true;
}

// `inner` is `folder` or lies below it (both absolute and without "." or "..").
bool is_within(const std::filesystem::path& inner, const std::filesystem::path& folder) {
  // Compares whole components, not characters: "/r/.git/hooks" against "/r/.git" gives "hooks"
  // (inside), the folder itself gives "." (inside), and "/r/.github" gives "../.github" (outside).
  // An empty result means no relative path exists, which counts as outside.
  auto rel = inner.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}

// The path with symbolic links resolved as far as it exists, the rest appended as written.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path out = std::filesystem::weakly_canonical(path, error);
  // When the links cannot be resolved, the path is still cleaned of "." and ".." as text, since
  // is_within needs both sides in that form.
  return error ? path.lexically_normal() : out;
}

}  // namespace

Result<std::string> resolve_repository_root(std::string_view folder, GitRunner& git) {
  struct stat info {};
  std::string path(folder);
  // The NUL test must come before stat: c_str() would end at the NUL, and a different, shorter
  // path would be checked.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Err(ErrKind::RepositoryUnavailable, "El repositorio seleccionado ya no está disponible.");
  auto top = run_git(git, path, {"rev-parse", "--show-toplevel"});
  if (!top) {
    // Git's own words stay beside ours for whoever reads the failure further.
    Err refused = top.err().with_message("La carpeta seleccionada no es un repositorio Git.");
    // A refusal by Git becomes RepositoryUnavailable, except that Locked keeps its kind so callers
    // can still tell it apart. A failure that did not come from Git also keeps its own kind.
    if (refused.from_git && refused.kind != ErrKind::Locked) refused.kind = ErrKind::RepositoryUnavailable;
    return refused;
  }
  std::string root = trim(top.value());
  if (root.empty()) return Err(ErrKind::RepositoryUnavailable, "Git no devolvió la raíz del repositorio.");
  return root;
}

Status validate_commit_hash(std::string_view text) {
  // "abc123" fails with 6 digits and "HEAD" fails on both length and letters, so names of
  // revisions do not pass, only hashes.
  bool ok = text.size() >= 7 && text.size() <= 64;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) ok = false;
  if (!ok) return Err(ErrKind::Validation, "La referencia del commit no es válida.");
  return ok_status();
}

Status validate_branch_name(std::string_view folder, std::string_view name, GitRunner& git) {
  std::string_view trimmed = trim_view(name);
  if (trimmed.empty()) return Err(ErrKind::Validation, "Escribe un nombre para la rama.");
  // A shorter trimmed view means there was whitespace at an end. The name is refused, not silently
  // trimmed, so the branch is named exactly as typed.
  if (trimmed.size() != name.size())
    return Err(ErrKind::Validation, "El nombre de la rama no puede comenzar ni terminar con espacios.");
  // Git would read a leading hyphen as an option. front() is valid here because blank names have
  // already returned.
  if (name.front() == '-') return Err(ErrKind::Validation, "El nombre de la rama no puede comenzar con un guion.");
  // Git prints the name it would use; "@{-1}" and the like expand to another branch, so
  // only a name printed back unchanged is a name of its own.
  auto checked = run_git(git, folder, {"check-ref-format", "--branch", std::string(name)});
  if (!checked || trim_git_output(checked.value()) != name)
    return Err(ErrKind::Validation, "«" + std::string(name) + "» no es un nombre de rama válido.");
  return ok_status();
}

Status validate_relative_path(std::string_view path) {
  // This also guarantees that path.front() below has a character to read.
  if (trim_view(path).empty()) return Err(ErrKind::Validation, "El archivo seleccionado no tiene una ruta válida.");
  // Windows forms stay refused on every platform: a root or network prefix (a leading
  // separator) and a drive prefix ("C:" with or without a separator after it).
  if (is_separator(path.front())) return Err(ErrKind::Validation, kNotRelative);
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return Err(ErrKind::Validation, kNotRelative);
  std::size_t start = 0;
  // The bound is <= so that a trailing separator yields a last empty part: "a/" gives "a", then ""
  // at start 2, then stops at 3. Empty parts and "." pass here; validate_file_path refuses them.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    std::string_view part = path.substr(start, end - start);
    // Refused wherever it stands, even when the path would stay inside: "src/../a.c" fails as
    // well.
    if (part == "..") return Err(ErrKind::Validation, kNotRelative);
    if (is_dot_git(part)) return Err(ErrKind::Validation, kInGitFolder);
    start = end + 1;
  }
  return ok_status();
}

Status validate_file_path(std::string_view path) {
  if (auto relative = validate_relative_path(path); !relative) return relative;
  // Splits at "/" alone, so a backslash stays part of a name here, although the check above has
  // already treated it as a separator when looking for ".." and ".git".
  for (std::string_view part : split(path, '/'))
    if (part.empty() || part == ".") return Err(ErrKind::Validation, kNotOneFile);
  return ok_status();
}

Status validate_work_tree_path(const std::string& root, std::string_view path, GitRunner& git) {
  if (auto relative = validate_relative_path(path); !relative) return relative;
  if (path.find('\0') != std::string_view::npos) return ok_status();  // the caller refuses it; nothing to resolve
  // In a linked work tree the two folders differ: one belongs to that work tree, the other is
  // shared by all of them. Both are off limits, so both are asked for.
  auto folders = run_git(git, root, {"rev-parse", "--path-format=absolute", "--git-dir", "--git-common-dir"});
  if (!folders) return folders.err();
  // The textual check cannot see a symbolic link: "link/config" passes it even if "link" points to
  // ".git", and is caught once resolved. `root` must be absolute, as the Git folders it is
  // compared with are.
  const std::filesystem::path target = resolved(std::filesystem::path(root) / std::string(path));
  for (std::string_view folder : split_lines(folders.value())) {
    std::string_view name = trim_view(folder);
    if (!name.empty() && is_within(target, resolved(std::string(name)))) return Err(ErrKind::Validation, kInGitFolder);
  }
  return ok_status();
}

Result<std::vector<std::string>> collect_pathspecs(const std::string& path,
                                                   const std::optional<std::string>& old_path) {
  if (auto checked = validate_relative_path(path); !checked) return checked.err();
  // An empty old path, or one equal to the new path, counts as no rename and gives one entry. With
  // "a.c" as old path and "b.c" as path, the answer is "a.c", "b.c", both checked.
  if (old_path && !old_path->empty() && *old_path != path) {
    if (auto checked = validate_relative_path(*old_path); !checked) return checked.err();
    return std::vector<std::string>{*old_path, path};
  }
  return std::vector<std::string>{path};
}

}  // namespace tw::git
