#include "shell/embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace tw {

const EmbeddedAsset* find_asset(std::string_view path) {
  auto assets = embedded_assets();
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

}  // namespace tw
