// Cost of selecting a command by name, decoding its arguments, and a whole synchronous dispatch.
#include <benchmark/benchmark.h>

#include "../tests/support/sample_commands.h"
#include "app/dispatcher.h"
#include "app/headless_app.h"

namespace tw {
namespace {

constexpr const CommandDef& kInit = sample::kInitRepository;

const Json kInitArgs = {{"destination", "/home/u/code"}, {"repositoryName", "demo"}, {"initialBranchName", "main"},
                        {"includeReadme", true}, {"gitignoreTemplate", "Node"}, {"licenseTemplate", nullptr},
                        {"licenseYear", 2026}};

void BM_SelectKnown(benchmark::State& state) {
  const std::string name = "startup_ready";
  for (auto _ : state) benchmark::DoNotOptimize(select_command(name));
}
BENCHMARK(BM_SelectKnown);

void BM_SelectUnknown(benchmark::State& state) {
  const std::string name = "list_everything_forever";
  for (auto _ : state) benchmark::DoNotOptimize(select_command(name));
}
BENCHMARK(BM_SelectUnknown);

void BM_DecodeEightArguments(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(decode_arguments(kInit, kInitArgs));
}
BENCHMARK(BM_DecodeEightArguments);

// A whole synchronous call: selection aside, decoding, the body and the answer.
void BM_SyncDispatchAndAnswer(benchmark::State& state) {
  HeadlessApp app;
  for (auto _ : state) {
    CommandRequest request;
    request.name = "init_repository";
    request.args = kInitArgs;
    request.respond = [](Result<Json> r) { benchmark::DoNotOptimize(r); };
    run_command(kInit, app, request);
  }
}
BENCHMARK(BM_SyncDispatchAndAnswer);

}  // namespace
}  // namespace tw
