/*
 * Serves the interface files built into the program and gives their memory back to the system.
 * find_asset picks an entry from the table by path, and decompress_asset unpacks that entry into a
 * fresh string. Separately, asset_pages works out which pages the compressed bytes fill, and
 * release_asset_pages drops them.
 */
#include "shell/embedded_assets.h"

#include <brotli/decode.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace tw {

const EmbeddedAsset* find_asset(std::string_view path) {
  auto assets = embedded_assets();
  // The binary search relies on the table being sorted by path. It stops at the first path not
  // less than the wanted one, so equality still has to be checked.
  auto it = std::lower_bound(assets.begin(), assets.end(), path,
                             [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
  if (it == assets.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> decompress_asset(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  std::size_t written = out.size();
  auto status = BrotliDecoderDecompress(static_cast<std::size_t>(asset.end - asset.begin), asset.begin, &written,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || written != asset.size) return std::nullopt;
  return out;
}

std::pair<std::uintptr_t, std::uintptr_t> asset_pages() {
  auto assets = embedded_assets();
  if (assets.empty()) return {0, 0};
  // The compressed files lie side by side in one read-only section; only whole pages inside it.
  auto first = reinterpret_cast<std::uintptr_t>(assets.front().begin);
  auto last = reinterpret_cast<std::uintptr_t>(assets.front().end);
  for (const EmbeddedAsset& asset : assets) {
    first = std::min(first, reinterpret_cast<std::uintptr_t>(asset.begin));
    last = std::max(last, reinterpret_cast<std::uintptr_t>(asset.end));
  }
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // The start rounds up and the end down, leaving bytes that share a page with other data alone:
  // with 4096-byte pages, 5000 to 13000 becomes 8192 to 12288.
  first = (first + page - 1) / page * page;
  last = last / page * page;
  return last > first ? std::make_pair(first, last) : std::make_pair(first, first);
}

void release_asset_pages() {
  auto [first, last] = asset_pages();
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace tw
