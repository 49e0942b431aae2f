// Decoding GitHub's pull-request listings: one page of 100 pull requests as GitHub writes them
// (about 17 KB each with the head's and base's whole repositories), read strictly into
// records the way the client reads an answer, and the same page turned into the interface's
// answer text. Goal: under 2 ms a page.
#include <benchmark/benchmark.h>

#include "core/strict_json.h"
#include "github/pull_requests/pull_request_record.h"
#include "github/strict_answer.h"
#include "github_pull_request_decoding.h"

namespace {

using tw::Json;
using tw::github::GitHubPullRequest;

const std::string& pull_request_page() {
  static const std::string page = tw::bench::recorded_pull_request_page(100);
  return page;
}

// As the client reads the answer: strictly, building only the keys the record reads.
std::optional<std::vector<GitHubPullRequest>> decode_page(const std::string& text) {
  auto body = tw::github::parse_strict_answer(text, tw::github::kPullRequestKeys);
  if (!body) return std::nullopt;
  return tw::github::decode_pull_request_list(*body);
}

void BM_GitHubPullRequestPageDecode(benchmark::State& state) {
  const std::string& text = pull_request_page();
  for (auto _ : state) {
    auto records = decode_page(text);
    if (!records || records->size() != 100) state.SkipWithError("the page did not decode");
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["page_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_GitHubPullRequestPageDecode)->Unit(benchmark::kMicrosecond);

void BM_GitHubPullRequestPageToAnswer(benchmark::State& state) {
  const std::string& text = pull_request_page();
  for (auto _ : state) {
    auto records = decode_page(text);
    std::string out = records ? tw::github::pull_request_list_answer(*records).dump() : std::string();
    if (out.empty()) state.SkipWithError("the page did not decode");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_GitHubPullRequestPageToAnswer)->Unit(benchmark::kMicrosecond);

// For comparison: the same page through the general strict reader, every value built.
void BM_GitHubPullRequestPageGeneralReader(benchmark::State& state) {
  const std::string& text = pull_request_page();
  for (auto _ : state) {
    auto body = tw::parse_strict_json(text);
    auto records = body ? tw::github::decode_pull_request_list(*body) : std::nullopt;
    if (!records) state.SkipWithError("the page did not decode");
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_GitHubPullRequestPageGeneralReader)->Unit(benchmark::kMicrosecond);

}  // namespace
