// The repository watcher on a large working tree: 50,000 files in 5,000 folders.
//   watcher start: building every inotify watch, with the memory it adds (RSS) and the
//                  number of folders watched;
//   write to event: from one file write until "repository-changed" is announced (the 350 ms
//                   quiet window plus the watcher's own delay).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "watcher/repository_watcher.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

long rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// One working tree for every benchmark of the run, removed at exit.
struct BigTree {
  std::string root;
  BigTree() {
    std::string pattern = (fs::temp_directory_path() / "tw-watch-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    for (int top = 0; top < 50; ++top) {
      for (int mid = 0; mid < 100; ++mid) {  // 50 x 100 = 5,000 folders
        fs::path folder = fs::path(root) / ("pkg" + std::to_string(top)) / ("mod" + std::to_string(mid));
        fs::create_directories(folder);
        for (int f = 0; f < 10; ++f) std::ofstream(folder / ("file" + std::to_string(f) + ".txt")) << f;
      }
    }
    fs::create_directories(fs::path(root) / ".git/refs/heads");
  }
  ~BigTree() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

const std::string& big_tree() {
  static const BigTree tree;
  return tree.root;
}

void BM_WatcherStart(benchmark::State& state) {
  const std::string& root = big_tree();
  long added = 0;
  for (auto _ : state) {
    const long before = rss_kib();
    auto watcher = watcher::RepositoryWatcher::start(root, root, [](const std::string&) {});
    if (!watcher) {
      state.SkipWithError(watcher.error().c_str());
      return;
    }
    added = std::max(added, rss_kib() - before);  // the first start grows the heap; later ones reuse it
    state.PauseTiming();
    watcher.value()->stop();
    state.ResumeTiming();
  }
  state.counters["rss_added_KiB"] = static_cast<double>(added);
}
BENCHMARK(BM_WatcherStart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteToEvent(benchmark::State& state) {
  const std::string& root = big_tree();
  std::mutex mutex;
  std::condition_variable announced;
  int count = 0;
  auto watcher = watcher::RepositoryWatcher::start(root, root, [&](const std::string&) {
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    announced.notify_all();
  });
  if (!watcher) {
    state.SkipWithError(watcher.error().c_str());
    return;
  }
  int round = 0;
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    const int seen = count;
    const auto start = std::chrono::steady_clock::now();
    std::ofstream(root + "/pkg7/mod42/file3.txt") << ++round;
    announced.wait(lock, [&] { return count > seen; });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  watcher.value()->stop();
}
BENCHMARK(BM_WriteToEvent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace tw
