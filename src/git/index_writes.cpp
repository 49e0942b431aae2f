#include "git/index_writes.h"

#include <filesystem>
#include <map>
#include <optional>

#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::git {
namespace {

// The work tree that owns the index: the folder itself or its nearest parent holding a
// ".git" entry (a folder, or the file of a linked worktree or submodule, each with its own
// index). Absolute and without ".", ".." or symbolic links, so every spelling of one
// repository, its subfolders included, gives one key.
std::string turn_key(std::string_view repo_path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(repo_path), error);
  if (error) absolute = fs::path(repo_path);
  fs::path path = fs::weakly_canonical(absolute, error);
  if (error) path = absolute.lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // a trailing "/"
  for (fs::path folder = path; !folder.empty(); folder = folder.parent_path()) {
    if (fs::exists(folder / ".git", error)) return folder.string();
    if (folder == folder.root_path()) break;
  }
  return path.string();
}

std::shared_ptr<std::mutex> mutex_for(const std::string& key) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::weak_ptr<std::mutex>> registry;
  std::lock_guard guard(registry_mutex);
  std::shared_ptr<std::mutex> mutex = registry[key].lock();
  if (!mutex) {
    mutex = std::make_shared<std::mutex>();
    registry[key] = mutex;
  }
  // Forget repositories nobody holds any more.
  for (auto it = registry.begin(); it != registry.end();)
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  return mutex;
}

}  // namespace

Status refuse_during_own_rebase(std::string_view data_dir, std::string_view repo_path) {
  auto operations = rebases::load_rebase_operations(data_dir);
  if (!operations) return operations.err();
  std::optional<std::string> key;  // read only when some in-place rebase runs
  for (const rebases::RebaseOperation& operation : operations.value()) {
    if (operation.isolated || operation.status != rebases::kRebaseRebasing) continue;
    if (!key) key = turn_key(repo_path);
    if (turn_key(operation.repository_path) == *key) return Err(ErrKind::Validation, std::string(kIndexBusyWithRebase));
  }
  return ok_status();
}

IndexWriteTurn::IndexWriteTurn(std::string_view repo_path) : mutex_(mutex_for(turn_key(repo_path))), lock_(*mutex_) {}

}  // namespace tw::git
