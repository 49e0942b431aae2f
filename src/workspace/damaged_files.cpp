/*
 * Keeps numbered copies of damaged files, words the message that reports them, and sweeps
 * temporary files left by interrupted saves. A copy is placed by walking candidate names until one
 * already holds the same contents or is free to create. The outcome of that walk, path or error,
 * is what the report takes as its last argument. The sweep works from file names first and checks
 * type and age only for names that match, so the naming rules of copies and sweep must stay in
 * step.
 */
#include "workspace/damaged_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/local_files.h"

namespace tw::workspace {
namespace {

std::string os_error(int code) { return std::system_category().message(code); }

// The first copy carries no number: "repositories", "json" and 1 give "repositories.damaged.json",
// while 2 gives "repositories.damaged-2.json".
std::string copy_name(std::string_view stem, std::string_view extension, int number) {
  std::string name(stem);
  name += ".damaged";
  if (number > 1) name += "-" + std::to_string(number);
  name += ".";
  name += extension;
  return name;
}

bool all_alphanumeric(std::string_view text) {
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The files whose interrupted saves are swept: the saved repository list and kept copies.
bool is_our_file(std::string_view name) {
  if (name == "repositories.json") return true;
  // Kept copies match, such as "workspace-state.damaged-2.json"; the live "workspace-state.json"
  // does not, since it lacks ".damaged".
  return name.find(".damaged") != std::string_view::npos &&
         (name.rfind("repositories.", 0) == 0 || name.rfind("workspace-state.", 0) == 0 ||
          name.rfind("mosslantern.", 0) == 0);
}

// "{file}.XXXXXX" or "{file}.tmp.XXXXXX", as replace_file_atomically names them.
bool is_interrupted_save(std::string_view name) {
  // Eight is the shortest possible length: one character, the dot and six more. The test comes
  // first because the index arithmetic after it would wrap on shorter names.
  if (name.size() < 8 || name[name.size() - 7] != '.' || !all_alphanumeric(name.substr(name.size() - 6))) return false;
  std::string_view base = name.substr(0, name.size() - 7);
  // "repositories.json.tmp.a1B2c3" has lost its last seven characters by now, and dropping ".tmp"
  // leaves "repositories.json".
  if (base.size() > 4 && base.substr(base.size() - 4) == ".tmp") base.remove_suffix(4);
  return is_our_file(base);
}

}  // namespace

Result<std::string> keep_damaged_copy(const std::string& folder, std::string_view stem, std::string_view extension,
                                      std::string_view contents) {
  for (int number = 1; number < 1000; ++number) {
    const std::string path = folder + "/" + copy_name(stem, extension, number);
    struct stat info {};
    // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
    if (::lstat(path.c_str(), &info) == 0) {
      // A copy of a damaged database may be longer than our own files; one longer than the
      // contents cannot hold them and is not read past their length.
      auto kept = platform::read_whole_file(path, platform::WholeRead{false, contents.size()});
      if (kept && kept.value() == contents) return path;
      continue;
    }
    // Only ENOENT means the name is free; for other errors, such as a denied folder, trying
    // further numbers would not help.
    if (errno != ENOENT) return Err(ErrKind::Io, os_error(errno));
    Status made = platform::create_file_atomically(path, contents);
    if (made) return path;
    // Another process may take the name between lstat and the creation, in which case the next
    // number is tried. The error is compared as text, so this depends on create_file_atomically
    // reporting the plain system message.
    if (made.error() != os_error(EEXIST)) return made.err();
  }
  return Err(ErrKind::Io, "demasiadas copias guardadas");
}

std::string damaged_file_report(const std::string& message, const std::string& file, const Result<std::string>& copy) {
  std::string out = message + ". Archivo dañado: «" + file + "».";
  if (copy) return out + " Se guardó una copia en «" + copy.value() + "».";
  return out + " No se pudo guardar una copia: " + copy.error() + ".";
}

void remove_interrupted_saves(const std::string& folder, std::time_t older_than) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!is_interrupted_save(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    // Links and folders are left alone even when their names match, and a file changed exactly at
    // `older_than` stays. A failed unlink is ignored.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < older_than)
      ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace tw::workspace
