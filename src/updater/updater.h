// The self-updater: checks the endpoint for a newer release of this platform, keeps each
// offer under a numeric handle until it is closed, and installs one by downloading the
// package, verifying its minisign signature against the configured key and only then
// replacing the executable. Restarting runs the installed file again with execv.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "updater/manifest.h"
#include "updater/settings.h"

namespace tw::updater {

struct UpdateOffer {
  std::uint64_t rid = 0;
  std::string current_version;
  std::string version;
  std::string date;
  std::string body;
  std::string raw_json;
};

Json to_json(const UpdateOffer& offer);

struct ProgressEvent {
  enum class Kind { Started, Progress, Finished } kind = Kind::Started;
  std::optional<std::uint64_t> content_length;  // Started
  std::uint64_t chunk_length = 0;               // Progress
};

Json to_json(const ProgressEvent& event);

// Replaces the running process; returns only on failure.
using ExecFn = std::function<void(const std::string& path, const std::vector<std::string>& argv)>;

inline constexpr std::uint64_t kMaxManifestBytes = 1 << 20;
inline constexpr std::uint64_t kMaxPackageBytes = 512ull << 20;
inline constexpr std::chrono::minutes kDownloadTimeLimit{15};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  // Nullopt when the endpoint offers no newer release.
  Result<std::optional<UpdateOffer>> check(std::chrono::milliseconds time_limit);

  // Downloads the offer's package, verifies it and replaces the executable. Nothing is
  // written unless the signature holds and the package is a Linux executable.
  Status download_and_install(std::uint64_t rid, const std::function<void(const ProgressEvent&)>& progress);

  // Forgets an offer; unknown handles are refused.
  Status close(std::uint64_t rid);

  // Starts the installed executable in place of this process with argv; refused (kind
  // validation) unless this process installed an update that waits for the restart.
  Status restart(const std::vector<std::string>& argv, const ExecFn& exec);

 private:
  Result<std::string> target_path() const;

  UpdaterSettings settings_;
  std::mutex mutex_;
  std::map<std::uint64_t, Manifest> offers_;
  std::uint64_t next_rid_ = 1;
  bool installing_ = false;
  std::optional<std::string> installed_;
};

// The arguments this process was started with (/proc/self/cmdline).
std::vector<std::string> own_arguments();

// Replaces the process with path through execv; returns only when that fails.
void exec_program(const std::string& path, const std::vector<std::string>& argv);

}  // namespace tw::updater
