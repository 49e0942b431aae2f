// Cost of selecting a command by name, decoding its arguments, and a whole synchronous dispatch;
// then the other costs of a call besides its Git runs.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "../tests/support/sample_commands.h"
#include "app/dispatcher.h"
#include "app/headless_app.h"
#include "core/json_text.h"
#include "git/history.h"
#include "git/runner.h"
#include "git/status.h"
#include "git/validators.h"
#include "platform/git_lookup.h"

namespace tw {
namespace {

constexpr const CommandDef& kInit = sample::kInitRepository;

const Json kInitArgs = {{"destination", "/home/u/code"},
                        {"repositoryName", "demo"},
                        {"initialBranchName", "main"},
                        {"includeReadme", true},
                        {"gitignoreTemplate", "Node"},
                        {"licenseTemplate", nullptr},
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

// A whole synchronous call: selection aside, decoding, the body and the answer, as the test
// command runner makes it (a window's sync call adds the hop to its repository's queue).
void BM_SyncDispatchAndAnswer(benchmark::State& state) {
  HeadlessApp app;
  app.run_pool_work_inline();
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

// What a call costs besides its Git runs, as the test command runner's --lines mode pays it:
// reading the arguments' text, finding Git and the repository root, turning Git's output
// into records, and writing the answer line.

namespace tw {
namespace {

// A repository of one commit in a throwaway folder, made once for the benchmarks below.
const std::string& bench_repository() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-bench-XXXXXX").string();
    std::string dir = ::mkdtemp(pattern.data());
    (void)git::run_git(git::system_git(), dir, {"init", "-q"});
    (void)git::run_git(git::system_git(), dir,
                       {"-c", "user.name=Bench", "-c", "user.email=bench@example.com", "commit", "-q", "--allow-empty",
                        "-m", "first"});
    std::atexit([] { std::filesystem::remove_all(bench_repository()); });
    return dir;
  }();
  return path;
}

void BM_ParseArgumentsText(benchmark::State& state) {
  const std::string text = R"({"repoPath":"/home/u/code/demo","commitHash":")" + std::string(40, 'a') +
                           R"(","filePath":"src/dir0/file1500.txt","parentHash":null})";
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_ParseArgumentsText);

void BM_FindGitExecutable(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::find_git_executable());
}
BENCHMARK(BM_FindGitExecutable);

// One `git rev-parse --show-toplevel` run and the checks around it.
void BM_ResolveRepositoryRoot(benchmark::State& state) {
  const std::string& repo = bench_repository();
  for (auto _ : state) benchmark::DoNotOptimize(git::resolve_repository_root(repo, git::system_git()));
}
BENCHMARK(BM_ResolveRepositoryRoot)->Unit(benchmark::kMicrosecond);

std::string history_text(int commits) {
  std::string text;
  for (int i = 0; i < commits; ++i) {
    std::string hash = fmt::format("{:040x}", i + 1);
    std::string parent = fmt::format("{:040x}", i + 2);
    text += fmt::format(
        "\x1e{}\x1f{}\x1f{}\x1f"
        "Bench\x1f"
        "bench@example.com\x1f"
        "2020-09-13T12:26:40+00:00\x1f"
        "commit {}\x1f{}\nM\tsrc/dir{}/file{}.txt\nR100\told/name{}.txt\tnew/name{}.txt\n",
        hash, hash.substr(0, 7), parent, i, i == 0 ? "HEAD -> main, tag: v1" : "", i % 60, i, i, i);
  }
  return text;
}

std::string status_text(int files) {
  std::string text = "# branch.oid 0123456789abcdef0123456789abcdef01234567\n# branch.head main\n";
  const std::string oid = std::string(40, 'b');
  for (int i = 0; i < files; ++i) {
    if (i % 3 == 2)
      text += fmt::format("? src/new{}/n{}.txt\n", i % 20, i);
    else
      text += fmt::format("1 {} N... 100644 100644 100644 {} {} src/dir{}/file{}.txt\n", i % 3 ? "MM" : ".M", oid, oid,
                          i % 60, i);
  }
  return text;
}

std::string answer_text(Json value) {
  Json line = Json::object();
  line["ok"] = std::move(value);
  return json_text(line);
}

void BM_ParseHistory500(benchmark::State& state) {
  const std::string text = history_text(500);
  for (auto _ : state) benchmark::DoNotOptimize(git::parse_history(text));
}
BENCHMARK(BM_ParseHistory500)->Unit(benchmark::kMicrosecond);

void BM_AnswerHistory500(benchmark::State& state) {
  const auto entries = git::parse_history(history_text(500));
  for (auto _ : state) {
    Json list = Json::array();
    for (const auto& entry : entries) list.push_back(git::to_json(entry));
    benchmark::DoNotOptimize(answer_text(std::move(list)));
  }
}
BENCHMARK(BM_AnswerHistory500)->Unit(benchmark::kMicrosecond);

void BM_ParseStatus3000(benchmark::State& state) {
  const std::string text = status_text(3000);
  for (auto _ : state) {
    git::RepositoryStatus status;
    git::parse_status_output(text, status);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_ParseStatus3000)->Unit(benchmark::kMicrosecond);

void BM_AnswerStatus3000(benchmark::State& state) {
  git::RepositoryStatus status;
  git::parse_status_output(status_text(3000), status);
  for (auto _ : state) benchmark::DoNotOptimize(answer_text(git::to_json(status)));
}
BENCHMARK(BM_AnswerStatus3000)->Unit(benchmark::kMicrosecond);

// A pool command from request to answer without a Git run (the folder does not exist): the
// hop to the pool and back to the calling thread.
void BM_HeadlessPoolCallWithoutGit(benchmark::State& state) {
  HeadlessApp app;
  for (auto _ : state)
    benchmark::DoNotOptimize(app.call("current_head", Json{{"repoPath", "/nonexistent/tarnwick-bench"}}));
}
BENCHMARK(BM_HeadlessPoolCallWithoutGit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw
