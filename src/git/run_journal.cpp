/*
 * Keeps one small text file per journaled Git run, so that a run cut short can be recognised
 * later, even by another process. A run's file is created when its JournaledRun is constructed;
 * finish() then deletes it or rewrites its state word. run_records() parses the files back
 * independently, taking nothing from the live objects. The mutex guards only the folder setting,
 * so files are written and read outside it.
 */
#include "git/run_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "platform/local_files.h"

namespace tw::git {
namespace {

std::mutex folder_mutex;
std::string journal_folder;  // guarded by folder_mutex
bool folder_made = false;    // guarded by folder_mutex
std::atomic<std::uint64_t> next_number{1};

// The folder, created on first use; empty when the journal is off or cannot be made.
std::string usable_folder() {
  std::lock_guard lock(folder_mutex);
  if (journal_folder.empty()) return {};
  // Only success is remembered: after a failure the next run tries to make the folder again.
  if (!folder_made) folder_made = static_cast<bool>(platform::ensure_private_folder(journal_folder));
  return folder_made ? journal_folder : std::string();
}

// "pid start_ticks started_at state\nfolder"
std::string record_text(const platform::ProcessIdentity& owner, std::int64_t started_at, std::string_view state,
                        std::string_view folder) {
  std::ostringstream text;
  text << owner.pid << ' ' << owner.start_ticks << ' ' << started_at << ' ' << state << '\n' << folder;
  return text.str();
}

// True only when every byte was written; the loop is needed because write() may accept just part
// of the text.
bool write_whole(const std::string& path, const std::string& text, int flags) {
  const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  ::close(fd);
  return done == text.size();
}

}  // namespace

void set_run_journal_folder(std::string folder) {
  std::lock_guard lock(folder_mutex);
  journal_folder = std::move(folder);
  folder_made = false;
}

std::string run_journal_folder() {
  std::lock_guard lock(folder_mutex);
  return journal_folder;
}

JournaledRun::JournaledRun(std::string_view folder) {
  const std::string place = usable_folder();
  if (place.empty()) return;
  const platform::ProcessIdentity self = platform::current_process();
  // The pid separates processes and the atomic counter separates threads: process 4711 names its
  // first two records 4711-1.run and 4711-2.run.
  std::string file = place + "/" + std::to_string(self.pid) + "-" + std::to_string(next_number++) + ".run";
  if (write_whole(file, record_text(self, std::time(nullptr), "running", folder), O_CREAT | O_EXCL))
    file_ = std::move(file);
  else
    ::unlink(file.c_str());
}

// Does nothing after an explicit finish(), which empties file_, so a record marked as killed
// stays.
JournaledRun::~JournaledRun() { finish(true); }

void JournaledRun::finish(bool exited_by_itself) {
  if (file_.empty()) return;
  if (exited_by_itself) {
    ::unlink(file_.c_str());
  } else {
    auto text = platform::read_whole_file(file_);
    if (text) {
      std::string marked = text.value();
      const std::size_t state = marked.find(" running\n");
      // The 8 characters replaced are " running" without its line break: "41 900 1700 running"
      // becomes "41 900 1700 killed", and the folder line stays as it was.
      if (state != std::string::npos) marked.replace(state, 8, " killed");
      // Without O_CREAT, a record removed in the meantime is not created again.
      write_whole(file_, marked, O_TRUNC);
    }
  }
  file_.clear();
}

bool RunRecord::interrupted() const { return killed || !platform::process_alive(owner); }

std::vector<RunRecord> run_records() {
  std::vector<RunRecord> records;
  const std::string place = run_journal_folder();
  if (place.empty()) return records;
  std::error_code failed;
  // A folder that cannot be opened yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(place, failed)) {
    if (entry.path().extension() != ".run") continue;
    auto text = platform::read_whole_file(entry.path().string());
    if (!text) continue;
    const std::size_t line_end = text.value().find('\n');
    if (line_end == std::string::npos) continue;
    std::istringstream head(text.value().substr(0, line_end));
    RunRecord record;
    std::string state;
    if (!(head >> record.owner.pid >> record.owner.start_ticks >> record.started_at >> state)) continue;
    if (state != "running" && state != "killed") continue;
    record.killed = state == "killed";
    // The mark rewrote the record: its time is the run's end.
    struct stat info {};
    if (record.killed && ::stat(entry.path().c_str(), &info) == 0) record.ended_at = info.st_mtime;
    // Everything after the first line break is the folder, so a path that itself contains line
    // breaks is read back whole.
    record.folder = text.value().substr(line_end + 1);
    record.file = entry.path().string();
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace tw::git
