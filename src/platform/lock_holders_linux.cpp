#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/lock_holders.h"

namespace tw::platform {
namespace {

constexpr const char* kProc = "/proc";

// Calls `visit` with the number of every process listed under `proc` until it answers true.
bool any_process(const std::string& proc, const std::function<bool(const std::string&)>& visit) {
  DIR* listing = ::opendir(proc.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    found = visit(name);
  }
  ::closedir(listing);
  return found;
}

// What reading one of a process's entries gave. The process may end between the opening and
// the reading of an entry: the kernel then answers ENOENT or ESRCH, and it is gone.
enum class Entry { Read, Gone, Unreadable };

Entry failure_of(int code) { return code == ENOENT || code == ESRCH ? Entry::Gone : Entry::Unreadable; }

// Reads a small file of /proc whole, with plain system calls: nothing here throws.
Entry read_entry(const std::string& path, std::string& text) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failure_of(errno);
  char buffer[4096];
  Entry outcome = Entry::Read;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) outcome = failure_of(errno);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (outcome != Entry::Read) text.clear();
  return outcome;
}

Entry read_link(const std::string& path, std::string& target) {
  target.clear();
  char buffer[4096];
  const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (length < 0) return failure_of(errno);
  target.assign(buffer, static_cast<std::size_t>(length));
  return Entry::Read;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool holds_open(const std::string& process, const struct stat& target) {
  const std::string fds = process + "/fd";
  DIR* dir = ::opendir(fds.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    if (entry->d_name[0] == '.') continue;
    struct stat info {};
    const std::string link = fds + "/" + entry->d_name;
    found = ::stat(link.c_str(), &info) == 0 && same_file(info, target);
  }
  ::closedir(dir);
  return found;
}

bool is_git_program(const std::string& process) {
  std::string comm;
  if (read_entry(process + "/comm", comm) != Entry::Read) return false;
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
  return comm == "git" || comm.rfind("git-", 0) == 0;
}

// The folder as the kernel names it (links resolved), or its plain form when it cannot be
// resolved (a folder since removed).
std::string canonical(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) {
    std::string plain = std::filesystem::path(folder).lexically_normal().string();
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    return plain;
  }
  std::string out(real);
  std::free(real);
  return out;
}

bool inside(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Whether one of `paths` is one of `folders` or lies inside one.
bool any_inside(const std::vector<std::string>& paths, const std::vector<std::string>& folders) {
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) { return inside(path, folder); });
  });
}

std::vector<std::string> split_nul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Git's own options that take their value as the next argument.
bool takes_next_argument(std::string_view option) {
  static constexpr std::array<std::string_view, 8> kOptions = {
      "-C", "-c", "--git-dir", "--work-tree", "--namespace", "--super-prefix", "--config-env", "--attr-source"};
  return std::find(kOptions.begin(), kOptions.end(), option) != kOptions.end();
}

// The variables that point Git at a repository's folders.
constexpr std::array<std::string_view, 5> kPlaceVariables = {"GIT_DIR", "GIT_WORK_TREE", "GIT_COMMON_DIR",
                                                             "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY"};

// Where a Git process works, as far as its entries tell it.
struct GitProcess {
  bool gone = false;        // it ended while it was looked at (or only its remains are left)
  bool unreadable = false;  // an entry that could not be read: it may work anywhere
  bool hidden = false;      // its working folder or its open files could not be read
  bool args_read = false;   // its command line could be read (the arguments below are all of it)
  std::vector<std::string> places;
  // The folders what could be read names, for a hidden process: its working folder where
  // readable, the folders its environment points at where readable, every absolute path and
  // every folder option of its command line.
  std::vector<std::string> named;
  std::vector<std::string> args;  // after the program
  std::string program;
  std::optional<uid_t> uid;   // the user whose rights it writes files with, when known
  std::vector<gid_t> groups;  // its group and its supplementary groups
};

// The user and groups of the process from its "status" entry, which every user may read.
void read_owner(GitProcess& git, const std::string& process) {
  std::string status;
  if (read_entry(process + "/status", status) != Entry::Read) return;
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "Uid:") {
      // Real, effective, saved and file-system: files are written with the last.
      std::vector<long long> ids;
      for (long long id = 0; words >> id;) ids.push_back(id);
      if (ids.size() == 4 && ids[3] >= 0) git.uid = static_cast<uid_t>(ids[3]);
    } else if (key == "Gid:") {
      std::vector<long long> ids;
      for (long long id = 0; words >> id;) ids.push_back(id);
      if (ids.size() == 4 && ids[3] >= 0) git.groups.push_back(static_cast<gid_t>(ids[3]));
    } else if (key == "Groups:") {
      for (long long id = 0; words >> id;)
        if (id >= 0) git.groups.push_back(static_cast<gid_t>(id));
    }
  }
}

// Whether a process of `uid` and `groups` may write into `folder` by its permission bits.
bool may_write(uid_t uid, const std::vector<gid_t>& groups, const std::string& folder) {
  if (uid == 0) return true;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return true;  // unknown: it may
  if (info.st_uid == uid) return (info.st_mode & S_IWUSR) != 0;
  if (std::find(groups.begin(), groups.end(), info.st_gid) != groups.end()) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

// Adds a folder or file the process names; a relative one is taken from each of `bases` (its
// working folder now, and the one it was started in when its environment says).
void add_place(std::vector<std::string>& places, const std::string& named, const std::vector<std::string>& bases) {
  if (named.empty()) return;
  if (named.front() == '/') {
    places.push_back(canonical(named));
    return;
  }
  for (const std::string& base : bases) places.push_back(canonical(base + "/" + named));
}

void note(GitProcess& git, Entry read) {
  if (read == Entry::Gone) git.gone = true;
  if (read == Entry::Unreadable) git.unreadable = true;
}

// The targets of the process's open file descriptors that are files.
void add_open_files(GitProcess& git, const std::string& process) {
  const std::string fds = process + "/fd";
  DIR* dir = ::opendir(fds.c_str());
  if (dir == nullptr) {
    const Entry read = failure_of(errno);
    note(git, read);
    if (read == Entry::Unreadable) git.hidden = true;
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string target;
    // A descriptor closed meanwhile reads as gone: it holds nothing.
    if (read_link(fds + "/" + entry->d_name, target) != Entry::Read || target.empty() || target.front() != '/')
      continue;
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.size() > kDeleted.size() &&
        target.compare(target.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
      target.resize(target.size() - kDeleted.size());
    git.places.push_back(target);
  }
  ::closedir(dir);
}

// What a hidden process's readable entries name: its working folder when it could be read, the
// folders its environment points at (and where it was started) when that could be read, and
// on its command line Git's folder options and every absolute path, an option's value after
// "=" included. A relative name is taken from the folders known to be its own.
void add_named(GitProcess& git, const std::optional<std::string>& cwd, const std::optional<std::string>& environment) {
  std::vector<std::string> bases;
  if (cwd) bases.push_back(*cwd);
  std::vector<std::string> values;
  if (environment) {
    for (const std::string& pair : split_nul(*environment)) {
      const std::size_t equals = pair.find('=');
      if (equals == std::string::npos) continue;
      const std::string name = pair.substr(0, equals), value = pair.substr(equals + 1);
      if (name == "PWD" && !value.empty() && value.front() == '/') bases.push_back(value);
      if (std::find(kPlaceVariables.begin(), kPlaceVariables.end(), name) != kPlaceVariables.end())
        values.push_back(value);
    }
  }
  for (const std::string& base : bases) git.named.push_back(canonical(base));
  for (const std::string& value : values) add_place(git.named, value, bases);
  const std::size_t end = git_subcommand_index(git.args);
  for (std::size_t at = 0; at < git.args.size(); ++at) {
    const std::string& arg = git.args[at];
    if (at < end && (arg == "-C" || arg == "--git-dir" || arg == "--work-tree") && at + 1 < end) {
      add_place(git.named, git.args[++at], bases);
      continue;
    }
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string value = equals == std::string::npos ? arg : arg.substr(equals + 1);
    const bool folder_option = at < end && (arg.rfind("--git-dir=", 0) == 0 || arg.rfind("--work-tree=", 0) == 0);
    if (folder_option || (!value.empty() && value.front() == '/')) add_place(git.named, value, bases);
  }
}

GitProcess look_at(const std::string& process) {
  GitProcess git;
  std::string cwd, cmdline, environment;
  const Entry folder = read_link(process + "/cwd", cwd);
  note(git, folder);
  const Entry command = read_entry(process + "/cmdline", cmdline);
  note(git, command);
  const Entry environ_read = read_entry(process + "/environ", environment);
  note(git, environ_read);
  if (git.gone) return git;
  if (folder == Entry::Unreadable) git.hidden = true;
  // A process whose arguments are empty is a zombie, or one on its way out: it holds nothing.
  if (command == Entry::Read && cmdline.empty()) {
    git.gone = true;
    return git;
  }
  if (command == Entry::Read) {
    git.args_read = true;
    git.args = split_nul(cmdline);
    if (!git.args.empty()) {
      git.program = git.args.front();
      git.args.erase(git.args.begin());
    }
  }
  read_owner(git, process);
  add_open_files(git, process);
  if (git.gone) return git;
  if (git.hidden)
    add_named(git, folder == Entry::Read ? std::optional<std::string>(cwd) : std::nullopt,
              environ_read == Entry::Read ? std::optional<std::string>(environment) : std::nullopt);
  if (git.unreadable) return git;

  std::vector<std::string> bases = {cwd};
  std::vector<std::pair<std::string, std::string>> variables;
  for (const std::string& pair : split_nul(environment)) {
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) continue;
    std::string name = pair.substr(0, equals), value = pair.substr(equals + 1);
    if (name == "PWD" && !value.empty() && value.front() == '/' && value != cwd) bases.push_back(value);
    if (std::find(kPlaceVariables.begin(), kPlaceVariables.end(), name) != kPlaceVariables.end())
      variables.emplace_back(std::move(name), std::move(value));
  }

  git.places.push_back(canonical(cwd));
  for (const auto& [name, value] : variables) add_place(git.places, value, bases);
  const std::size_t end = git_subcommand_index(git.args);
  for (std::size_t at = 0; at < end; ++at) {
    const std::string& arg = git.args[at];
    const bool separate = takes_next_argument(arg) && at + 1 < end;
    if (separate && (arg == "-C" || arg == "--git-dir" || arg == "--work-tree"))
      add_place(git.places, git.args[at + 1], bases);
    for (std::string_view joined : {"--git-dir=", "--work-tree="})
      if (arg.rfind(joined, 0) == 0) add_place(git.places, arg.substr(joined.size()), bases);
    if (separate) ++at;
  }
  return git;
}

// The user's login name, or the number when the system knows no name for it.
std::string user_name(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* result = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_name != nullptr)
    return result->pw_name;
  return std::to_string(uid);
}

// A command line as the user reads it: the program's last name and the arguments, cut short.
std::string command_line(const std::string& program, const std::vector<std::string>& args) {
  const std::size_t slash = program.rfind('/');
  std::string line = slash == std::string::npos ? program : program.substr(slash + 1);
  for (const std::string& arg : args) {
    line += ' ';
    line += arg;
  }
  constexpr std::size_t kLongest = 120;
  if (line.size() > kLongest) {
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line = line.substr(0, cut) + "…";
  }
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return line;
}

// The start time (field 22 of <proc>/<pid>/stat), read after the program name, which may hold
// spaces and parentheses; 0 when the process is gone.
std::uint64_t start_ticks_of(std::int64_t pid) {
  std::string stat;
  if (read_entry(std::string(kProc) + "/" + std::to_string(pid) + "/stat", stat) != Entry::Read) return 0;
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // Fields 3 to 21, then 22.
  for (int i = 3; i <= 21; ++i)
    if (!(fields >> field)) return 0;
  std::uint64_t ticks = 0;
  if (!(fields >> ticks)) return 0;
  return ticks;
}

}  // namespace

std::size_t git_subcommand_index(const std::vector<std::string>& args) {
  std::size_t at = 0;
  while (at < args.size() && !args[at].empty() && args[at].front() == '-') at += takes_next_argument(args[at]) ? 2 : 1;
  return std::min(at, args.size());
}

bool file_open_by_a_process(const std::string& proc, const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  return any_process(proc, [&](const std::string& pid) { return holds_open(proc + "/" + pid, target); });
}

bool file_open_by_a_process(const std::string& path) { return file_open_by_a_process(kProc, path); }

std::optional<GitAtWork> git_process_working_in(const std::string& proc, const std::vector<std::string>& folders,
                                                const std::function<bool(const std::vector<std::string>&)>& harmless) {
  return git_process_working_in(proc, folders, harmless, nullptr);
}

std::optional<GitAtWork> git_process_working_in(const std::string& proc, const std::vector<std::string>& folders,
                                                const std::function<bool(const std::vector<std::string>&)>& harmless,
                                                const std::function<bool(std::int64_t)>& passed_over) {
  std::vector<std::string> places;
  for (const std::string& folder : folders)
    if (!folder.empty()) places.push_back(canonical(folder));
  const std::string self = proc == kProc ? std::to_string(::getpid()) : std::string();
  std::optional<GitAtWork> found;
  any_process(proc, [&](const std::string& pid) {
    const std::string process = proc + "/" + pid;
    if (pid == self || !is_git_program(process)) return false;
    if (passed_over && passed_over(std::stoll(pid))) return false;
    const GitProcess git = look_at(process);
    if (git.gone) return false;
    if (git.unreadable) {
      // Another user's Git, whose working folder and open files cannot be read, counts only
      // where what can be read names one of these folders or one inside them: a Git of root at
      // work in another folder is no Git at work here, and the lock files guard the rest. One
      // whose working folder and open files were read but whose command line or environment
      // could not be may point anywhere. One that may write none of these folders never works
      // in them, and a reader by its command line changes nothing.
      if (git.hidden && !any_inside(git.named, places)) return false;
      if (git.uid && std::none_of(places.begin(), places.end(),
                                  [&](const std::string& place) { return may_write(*git.uid, git.groups, place); }))
        return false;
      if (git.args_read && harmless(git.args)) return false;
    } else if (!any_inside(git.places, places) || harmless(git.args)) {
      return false;
    }
    GitAtWork seen;
    seen.pid = std::stoll(pid);
    if (git.uid) seen.user = user_name(*git.uid);
    seen.command = git.args_read ? command_line(git.program, git.args) : std::string();
    found = std::move(seen);
    return true;
  });
  return found;
}

bool git_process_works_in(const std::string& proc, const std::vector<std::string>& folders,
                          const std::function<bool(const std::vector<std::string>&)>& harmless) {
  return git_process_working_in(proc, folders, harmless).has_value();
}

std::optional<GitAtWork> git_process_working_in(const std::vector<std::string>& folders,
                                                const std::function<bool(const std::vector<std::string>&)>& harmless) {
  return git_process_working_in(kProc, folders, harmless);
}

std::optional<GitAtWork> git_process_working_in(const std::vector<std::string>& folders,
                                                const std::function<bool(const std::vector<std::string>&)>& harmless,
                                                const std::function<bool(std::int64_t)>& passed_over) {
  return git_process_working_in(kProc, folders, harmless, passed_over);
}

bool git_process_works_in(const std::vector<std::string>& folders,
                          const std::function<bool(const std::vector<std::string>&)>& harmless) {
  return git_process_works_in(kProc, folders, harmless);
}

ProcessIdentity current_process() {
  static const ProcessIdentity self = [] {
    ProcessIdentity who;
    who.pid = ::getpid();
    who.start_ticks = start_ticks_of(who.pid);
    return who;
  }();
  return self;
}

bool process_alive(const ProcessIdentity& who) {
  if (who.pid <= 0) return false;
  const std::uint64_t ticks = start_ticks_of(who.pid);
  return ticks != 0 && ticks == who.start_ticks;
}

}  // namespace tw::platform
