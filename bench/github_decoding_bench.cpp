// Decoding GitHub answers: one page of 100 repositories as GitHub writes them (every URL key,
// the owner, licence and permissions; about 6 KB each), read strictly into records, and the
// same page turned into the interface's answer text. Goal: under 2 ms a page.
#include <benchmark/benchmark.h>

#include "../tests/github/sample_records.h"
#include "core/strict_json.h"
#include "github/decoding.h"
#include "github/repository_record.h"
#include "github/strict_answer.h"

namespace {

using tw::Json;
using tw::github::GitHubCloneRepository;

const std::string& repository_page() {
  static const std::string page = tw::githubtest::sample_repository_page(100);
  return page;
}

// As the client reads a listing page: strictly, building only the keys the record reads.
std::optional<std::vector<GitHubCloneRepository>> decode_page(const std::string& text) {
  auto body = tw::github::parse_strict_answer(text, tw::github::kRepositoryKeys);
  if (!body) return std::nullopt;
  return tw::github::decode_array<GitHubCloneRepository>(*body, tw::github::read_clone_repository);
}

void BM_GitHubRepositoryPageDecode(benchmark::State& state) {
  const std::string& text = repository_page();
  for (auto _ : state) {
    auto records = decode_page(text);
    if (!records || records->size() != 100) state.SkipWithError("the page did not decode");
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["page_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_GitHubRepositoryPageDecode)->Unit(benchmark::kMicrosecond);

void BM_GitHubRepositoryPageToAnswer(benchmark::State& state) {
  const std::string& text = repository_page();
  for (auto _ : state) {
    auto records = decode_page(text);
    Json answer = Json::array();
    if (records)
      for (const GitHubCloneRepository& record : *records) answer.push_back(tw::github::to_json(record));
    std::string out = answer.dump();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_GitHubRepositoryPageToAnswer)->Unit(benchmark::kMicrosecond);

// For comparison: the same page through the general strict reader, every value built.
void BM_GitHubRepositoryPageGeneralReader(benchmark::State& state) {
  const std::string& text = repository_page();
  for (auto _ : state) {
    auto body = tw::parse_strict_json(text);
    auto records =
        body ? tw::github::decode_array<GitHubCloneRepository>(*body, tw::github::read_clone_repository) : std::nullopt;
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_GitHubRepositoryPageGeneralReader)->Unit(benchmark::kMicrosecond);

}  // namespace
