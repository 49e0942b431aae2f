/*
 * Creates a throwaway repository, commits the given starting files in it and pushes the result to
 * a new Bitbucket repository. The steps depend on each other in order: folder, init, files,
 * staging, commit, remote, push. The first failure ends the job with its error, and a guard object
 * removes the folder on each way out once it exists.
 */
#include "bitbucket/seed_commit.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "bitbucket/remote_checks.h"
#include "bitbucket/repository_record.h"
#include "git/remotes/push.h"
#include "git/remotes/remote_config.h"
#include "git/validators.h"
#include "git/working_tree/commit.h"

namespace tw::bitbucket {
namespace {

namespace fs = std::filesystem;

Err message(ErrKind kind, std::string text) { return Err(kind, std::move(text)); }

// Removes the folder when the job ends; a failed removal changes nothing in the answer.
struct FolderRemoval {
  fs::path folder;
  ~FolderRemoval() {
    // With an error code, remove_all reports failures through it instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

Status write_file(const fs::path& folder, const InitialFile& file) {
  // Besides limiting what is published, the fixed list keeps the path inside the folder: a name
  // with "../" or an absolute path would lead elsewhere.
  if (file.name != "README.md" && file.name != ".gitignore" && file.name != "LICENSE")
    return message(ErrKind::Validation, "Bitbucket rechazó un nombre de archivo inicial inesperado.");
  // Binary mode writes the content byte for byte, line endings included.
  std::ofstream out(folder / file.name, std::ios::binary | std::ios::trunc);
  if (out) out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
  // Closing by hand flushes the buffer while a failure can still be seen; the stream's destructor
  // would hide it.
  if (out) out.close();
  if (!out) {
    const std::error_code error(errno, std::generic_category());
    return message(ErrKind::Io, "No se pudo preparar el archivo inicial: " + error.message());
  }
  return ok_status();
}

}  // namespace

Status publish_bitbucket_initial_commit(const SeedJob& job, git::GitRunner& git) {
  if (!parse_bitbucket_remote(job.clone_url)) return message(ErrKind::Validation, std::string(kBadCloneUrl));
  // No files means success with no folder, commit or push, but the clone address has been checked
  // by then.
  if (job.files.empty()) return ok_status();

  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  if (nanos < 0) return message(ErrKind::Other, "No se pudo preparar la carpeta temporal del commit.");
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) return message(ErrKind::Io, "No se pudo preparar la carpeta temporal del commit: " + error.message());
  // The process id and the clock in nanoseconds make up the name, so process 4321 at count 99
  // gives a name ending in "4321-99".
  const fs::path folder =
      temp / (std::string(kSeedFolderPrefix) + std::to_string(::getpid()) + "-" + std::to_string(nanos));
  // One new folder: an existing one of that name is never reused.
  if (!fs::create_directory(folder, error) || error) {
    // create_directory returns false without an error when the folder already exists, so an error
    // is filled in for the message.
    if (!error) error = std::make_error_code(std::errc::file_exists);
    return message(ErrKind::Io, "No se pudo preparar la carpeta temporal del commit: " + error.message());
  }
  // Set up after the creation has succeeded, so a folder that was already there is not deleted.
  FolderRemoval removal{folder};

  // The branch named here must match the one pushed at the end.
  if (auto init = git::run_git(git, folder.string(), {"init", "--initial-branch=main"}); !init) return init.err();
  for (const InitialFile& file : job.files)
    if (auto written = write_file(folder, file); !written) return written;
  if (auto added = git::run_git(git, folder.string(), {"add", "--all"}); !added) return added.err();
  // The later Git steps work from the root that Git reports, not from the path built above.
  auto root = git::resolve_repository_root(folder.string(), git);
  if (!root) return root.err();
  if (auto commit = git::create_commit(root.value(), "Initial commit", job.author_name, job.author_email, git); !commit)
    return commit.err();
  if (auto remote = git::add_git_remote(root.value(), "origin", job.clone_url, std::nullopt, git); !remote)
    return remote.err();
  auto pushed =
      git::publish_branch_with_env(root.value(), git::PublishRequest{"origin", "main", std::nullopt}, job.env, git);
  if (!pushed) return pushed.err();
  return ok_status();
}

}  // namespace tw::bitbucket
