// What the gate a writing command's row declares adds to the command: the gate alone (a Git at
// work looked for among the live processes, the lock files its writes take looked for) on the
// 300-commit repository of bench/idle_cpu.mjs, beside a whole `stage_file` through the
// dispatcher (which pays it once) and the same staging without the gate. Medians of repeated runs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/dispatcher.h"
#include "app/headless_app.h"
#include "git/operations/way_out_gate.h"
#include "git/runner.h"

namespace tw {
namespace {

// 300 commits, each rewriting one of 13 files, as bench/idle_cpu.mjs writes them; made once.
const std::string& repository_of_300_commits() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-gate-bench-XXXXXX").string();
    std::string dir = ::mkdtemp(pattern.data());
    git::GitRunner& git = git::system_git();
    (void)git::run_git(git, dir, {"init", "-q", "-b", "main"});
    (void)git::run_git(git, dir, {"config", "user.name", "Ana"});
    (void)git::run_git(git, dir, {"config", "user.email", "ana@example.com"});
    for (int i = 0; i < 300; ++i) {
      std::ofstream(dir + "/f" + std::to_string(i % 13) + ".txt") << "línea " << i << "\n";
      (void)git::run_git(git, dir, {"add", "-A"});
      (void)git::run_git(git, dir, {"commit", "-q", "-m", "Cambio " + std::to_string(i)});
    }
    std::ofstream(dir + "/f0.txt") << "editado\n";
    return dir;
  }();
  // Registered once the path is made, so that it runs before the path is destroyed.
  static const bool removed_at_exit =
      std::atexit([] { std::filesystem::remove_all(repository_of_300_commits()); }) == 0;
  (void)removed_at_exit;
  return path;
}

void BM_WriteGate(benchmark::State& state) {
  const std::string& repo = repository_of_300_commits();
  const auto writes = static_cast<Writes>(state.range(0));
  for (auto _ : state) {
    if (auto shut = git::operations::write_gate_refusal(repo, repo, writes, git::system_git()))
      state.SkipWithError(shut->refusal.message.c_str());
  }
}
BENCHMARK(BM_WriteGate)
    ->Arg(static_cast<int>(Writes::Index))
    ->Arg(static_cast<int>(Writes::Refs))
    ->Arg(static_cast<int>(Writes::WorkTree))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// A whole write command, the way a window's call runs it (its gate included), staging and
// unstaging one edited file in turn.
void BM_StageFileCommand(benchmark::State& state) {
  const std::string& repo = repository_of_300_commits();
  HeadlessApp app;
  app.run_pool_work_inline();
  bool staged = false;
  for (auto _ : state) {
    const char* name = staged ? "unstage_file" : "stage_file";
    Json args = {{"repoPath", repo}, {"filePath", "f0.txt"}, {"oldPath", nullptr}};
    if (!staged) args["markersConfirmed"] = false;
    auto answer = app.call(name, args);
    if (!answer) state.SkipWithError(answer.error().c_str());
    staged = !staged;
  }
}
BENCHMARK(BM_StageFileCommand)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// The same calls through a copy of the rows that declares no gate: what the command costs
// without it.
void BM_StageFileCommandWithoutGate(benchmark::State& state) {
  const std::string& repo = repository_of_300_commits();
  CommandDef stage = *select_command("stage_file");
  CommandDef unstage = *select_command("unstage_file");
  stage.gate = Writes::Nothing;
  unstage.gate = Writes::Nothing;
  HeadlessApp app;
  app.run_pool_work_inline();
  bool staged = false;
  for (auto _ : state) {
    Json args = {{"repoPath", repo}, {"filePath", "f0.txt"}, {"oldPath", nullptr}};
    if (!staged) args["markersConfirmed"] = false;
    CommandRequest request;
    request.name = staged ? "unstage_file" : "stage_file";
    request.args = std::move(args);
    std::optional<Result<Json>> answer;
    request.respond = [&](Result<Json> r) { answer.emplace(std::move(r)); };
    run_command(staged ? unstage : stage, app, request);
    app.run_until([&] { return answer.has_value(); });
    if (!*answer) state.SkipWithError(answer->error().c_str());
    staged = !staged;
  }
}
BENCHMARK(BM_StageFileCommandWithoutGate)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tw
