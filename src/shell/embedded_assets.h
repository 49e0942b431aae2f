// The interface files compiled into the executable, Brotli-compressed, sorted by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tw {

struct EmbeddedAsset {
  std::string_view path;  // "/index.html", "/assets/...": the exact lookup key
  std::string_view mime;
  const unsigned char* begin;  // compressed bytes
  const unsigned char* end;
  std::size_t size;  // bytes after decompression
};

std::span<const EmbeddedAsset> embedded_assets();

// "'sha256-…'" sources, one per script file, in ascending byte order.
std::span<const std::string_view> script_hashes();

// Exact-match lookup.
const EmbeddedAsset* find_asset(std::string_view path);

// The file's original bytes; empty when the stored data is damaged.
std::optional<std::string> decompress_asset(const EmbeddedAsset& asset);

// The whole pages that lie inside the compressed files' bytes, as the addresses [first, last);
// empty when there are none.
std::pair<std::uintptr_t, std::uintptr_t> asset_pages();

// Lets go of the pages of compressed bytes that reading assets brought into memory. They are
// read-only pages of the executable: a later read brings them back from the file.
void release_asset_pages();

}  // namespace tw
