/*
 * Checks that releasing the embedded assets' compressed pages empties them from memory without
 * changing the data. Decompressing every asset brings pages in, the release must bring the
 * resident count to zero, and a second decompression must give the same bytes in the same order.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/embedded_assets.h"

namespace tw {
namespace {

// How many pages inside the compressed files are mapped into this process now (the present
// bit of /proc/self/pagemap).
int resident_asset_pages() {
  const auto [first, last] = asset_pages();
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int present = 0;
  for (std::uintptr_t p = first / page; p < last / page; ++p) {
    std::uint64_t entry = 0;
    // The file holds one 8-byte entry per virtual page, so page number p is read at offset 8 * p.
    if (pread(fd, &entry, sizeof entry, static_cast<off_t>(p * sizeof entry)) != sizeof entry) break;
    if (entry >> 63) ++present;
  }
  close(fd);
  return present;
}

TEST(EmbeddedAssetPages, ReleasedPagesLeaveMemoryAndReadBackUnchanged) {
  std::vector<std::string> before;
  for (const EmbeddedAsset& asset : embedded_assets()) {
    auto bytes = decompress_asset(asset);
    ASSERT_TRUE(bytes.has_value()) << asset.path;
    before.push_back(std::move(*bytes));
  }
  // Without resident pages beforehand, the zero after the release would prove nothing. A failed
  // open, counted as -1, stops here too.
  ASSERT_GT(resident_asset_pages(), 0);

  release_asset_pages();
  EXPECT_EQ(resident_asset_pages(), 0);

  std::size_t i = 0;
  for (const EmbeddedAsset& asset : embedded_assets()) {
    auto bytes = decompress_asset(asset);
    ASSERT_TRUE(bytes.has_value()) << asset.path;
    EXPECT_TRUE(*bytes == before[i++]) << asset.path;
  }
}

}  // namespace
}  // namespace tw
