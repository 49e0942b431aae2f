#include "shell/run_desktop_app.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "command/app_paths.h"
#include "git/hook_trace.h"
#include "git/run_journal.h"
#include "shell/compositing.h"
#include "shell/desktop_app.h"
#include "shell/embedded_assets.h"
#include "shell/shell_gl.h"
#include "shell/single_instance.h"
#include "workspace/damaged_files.h"

namespace tw {
namespace {

struct ConfigJob {
  std::unique_ptr<AppConfig> config;
  std::string failure;
};

void* build_config_thread(void* data) {
  auto* job = static_cast<ConfigJob*>(data);
  try {
    job->config = std::make_unique<AppConfig>(build_app_config(script_hashes()));
  } catch (const std::exception& e) {
    job->failure = e.what();
  }
  return nullptr;
}

// Builds the configuration on its own thread with an 8 MiB stack and waits for it.
std::unique_ptr<AppConfig> build_config() {
  ConfigJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, build_config_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "failed to spawn the configuration thread: %s: unable to create thread with 8MiB stack\n",
                 std::strerror(rc));
    std::exit(101);
  }
  pthread_setname_np(thread, "tw-config");
  pthread_join(thread, nullptr);
  if (!job.config) {
    std::fprintf(stderr, "The generated configuration failed during creation: %s\n", job.failure.c_str());
    std::exit(101);
  }
  return std::move(job.config);
}

}  // namespace

void run_desktop_app(int argc, char** argv) {
  ShellOptions options;
  for (int i = 0; i < argc; ++i) options.argv.emplace_back(argv[i]);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  // Without --automation nothing may attach a remote inspector to our pages.
  if (!options.automation) {
    unsetenv("WEBKIT_INSPECTOR_SERVER");
    unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }

  // A second start with the same data folder hands over to the running window and ends.
  if (auto folder = app_data_dir()) {
    options.instance = claim_instance(folder.value(), options.automation);
    if (options.instance.role == InstanceRole::HandedOver) std::exit(0);
    if (options.instance.role == InstanceRole::Elsewhere) {
      std::fprintf(stderr, "%s\n", kElsewhereText);
      std::exit(1);
    }
    // The Git runs that may write a repository leave a record there while they run.
    git::set_run_journal_folder(folder.value() + "/git-runs");
    // Hook traces of commits and pushes whose process was killed while Git ran.
    git::remove_leftover_hook_traces(folder.value());
  }

  std::unique_ptr<AppConfig> config = build_config();
  if (!open_display(compositing_enabled())) {
    std::fprintf(stderr, "Tarnwick could not be started: no display is available\n");
    std::exit(101);
  }
  g_set_prgname(config->package_name.c_str());
  g_set_application_name(config->product_name.c_str());
  // Temporary files of saves that an earlier run could not finish.
  if (auto folder = app_data_dir()) workspace::remove_interrupted_saves(folder.value(), std::time(nullptr) - 60);
  static DesktopApp* app = new DesktopApp(std::move(*config), std::move(options));  // lives until exit
  std::fflush(stdout);
  std::exit(app->run());
}

}  // namespace tw
