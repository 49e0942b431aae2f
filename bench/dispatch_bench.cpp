// Cost of selecting a command by name, decoding its arguments, and a whole synchronous dispatch.
#include <benchmark/benchmark.h>

#include "lib/dispatcher.h"
#include "lib/headless_app.h"

namespace tw {
namespace {

Result<Json> nothing(const CommandContext&) { return Json(nullptr); }

constexpr CommandDef kInit{"init_repository",
                           Mode::Sync,
                           {},
                           {{"destination", ArgType::String},
                            {"repositoryName", ArgType::String},
                            {"initialBranchName", ArgType::String},
                            {"includeReadme", ArgType::Bool},
                            {"gitignoreTemplate", ArgType::OptString},
                            {"licenseTemplate", ArgType::OptString},
                            {"licenseYear", ArgType::U16},
                            {"copyrightHolder", ArgType::OptString}},
                           &nothing};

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
