#include "git/operations/worktree_ownership.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "git/operations/operation_file.h"

namespace tw::git::operations {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoWorktree = "La operación no tiene un worktree temporal.";
constexpr const char* kNotOurs = "Tarnwick se negó a limpiar una ruta que no reconoce como propia.";

// Components split at "/" and "\" alike; empty ones (doubled or trailing separators) kept.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// The folder with its links resolved as far as it exists; none when that fails.
std::optional<fs::path> resolved(const std::string& folder) {
  std::error_code error;
  fs::path out = fs::weakly_canonical(fs::path(folder), error);
  if (error) return std::nullopt;
  return out;
}

}  // namespace

std::string operation_worktree_folder(std::string_view data_dir, std::string_view folder_name,
                                      std::string_view repository_id, std::string_view operation_id) {
  return data_path(data_path(data_path(data_dir, folder_name), repository_id), operation_id);
}

Result<std::string> owned_worktree(std::string_view data_dir, std::string_view folder_name,
                                   const std::optional<std::string>& recorded, std::string_view repository_id,
                                   std::string_view operation_id) {
  if (!recorded) return Err(ErrKind::Validation, kNoWorktree);
  const std::string& path = *recorded;
  std::vector<std::string_view> parts = components(path);
  // Absolute, with every component a plain name: nothing that could lead elsewhere.
  if (parts.size() < 3 || !parts.front().empty()) return Err(ErrKind::Validation, kNotOurs);
  for (std::size_t i = 1; i < parts.size(); ++i)
    if (parts[i].empty() || parts[i] == "." || parts[i] == "..") return Err(ErrKind::Validation, kNotOurs);
  if (parts.back() != operation_id || operation_id.empty() || repository_id.empty())
    return Err(ErrKind::Validation, kNotOurs);
  const std::string parent = path.substr(0, path.size() - parts.back().size() - 1);
  // Only the data folder itself may be reached through links; the two levels below it must
  // be real folders, so a planted link cannot lead the cleanup elsewhere.
  auto data_real = resolved(std::string(data_dir));
  auto parent_real = resolved(parent);
  if (!data_real || !parent_real) return Err(ErrKind::Validation, kNotOurs);
  const fs::path expected = *data_real / std::string(folder_name) / std::string(repository_id);
  if (*parent_real != expected) return Err(ErrKind::Validation, kNotOurs);
  return path;
}

}  // namespace tw::git::operations
