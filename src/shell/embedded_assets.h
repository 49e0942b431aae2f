// The interface files compiled into the executable, Brotli-compressed, sorted by path.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// Lets go of the pages of compressed bytes that reading assets brought into memory. They are
// read-only pages of the executable: a later read brings them back from the file.
void release_asset_pages();

}  // namespace tw
