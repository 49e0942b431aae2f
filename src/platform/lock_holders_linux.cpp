#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "platform/lock_holders.h"

namespace tw::platform {
namespace {

// Calls `visit` with the number of every process listed under /proc until it answers true.
bool any_process(const std::function<bool(const std::string&)>& visit) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(proc);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    found = visit(name);
  }
  ::closedir(proc);
  return found;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool holds_open(const std::string& pid, const struct stat& target) {
  const std::string fds = "/proc/" + pid + "/fd";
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

std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_git_program(const std::string& pid) {
  std::string comm = read_small_file("/proc/" + pid + "/comm");
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
  return comm == "git" || comm.rfind("git-", 0) == 0;
}

// The folder as the kernel names it (links resolved), or itself when it cannot be resolved.
std::string canonical(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return folder;
  std::string out(real);
  std::free(real);
  return out;
}

bool inside(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The process's arguments after its program; empty when they cannot be read.
std::vector<std::string> arguments_of(const std::string& pid) {
  const std::string line = read_small_file("/proc/" + pid + "/cmdline");
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find('\0', start);
    if (end == std::string::npos) end = line.size();
    args.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

}  // namespace

bool file_open_by_a_process(const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  return any_process([&](const std::string& pid) { return holds_open(pid, target); });
}

bool git_process_works_in(const std::vector<std::string>& folders,
                          const std::function<bool(const std::vector<std::string>&)>& harmless) {
  std::vector<std::string> places;
  for (const std::string& folder : folders)
    if (!folder.empty()) places.push_back(canonical(folder));
  const std::string self = std::to_string(::getpid());
  return any_process([&](const std::string& pid) {
    if (pid == self || !is_git_program(pid)) return false;
    char buffer[4096];
    const std::string link = "/proc/" + pid + "/cwd";
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length < 0) return errno == EACCES || errno == EPERM;  // gone or a zombie otherwise
    const std::string cwd(buffer, static_cast<std::size_t>(length));
    bool within = false;
    for (const std::string& place : places) within = within || inside(cwd, place);
    return within && !harmless(arguments_of(pid));
  });
}

namespace {

// The start time (field 22 of /proc/<pid>/stat), read after the program name, which may hold
// spaces and parentheses; 0 when the process is gone.
std::uint64_t start_ticks_of(std::int64_t pid) {
  const std::string stat = read_small_file("/proc/" + std::to_string(pid) + "/stat");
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
