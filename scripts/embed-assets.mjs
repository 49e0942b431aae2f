// Compresses every file of the built interface with Brotli and generates the sources that
// embed them in the executable: one assembler file of .incbin blobs, and the sorted
// exact-match asset table with the script hash list.
// usage: node embed-assets.mjs DIST_DIR OUT_DIR
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, extname } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const [dist, out] = process.argv.slice(2);
if (!dist || !out) {
  console.error('usage: node embed-assets.mjs DIST_DIR OUT_DIR');
  process.exit(2);
}

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.pfb': 'application/x-font-type1',
  '.wasm': 'application/wasm',
  '.bcmap': 'application/octet-stream',
  '.icc': 'application/vnd.iccprofile',
  '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/markdown; charset=utf-8',
  '.map': 'application/json',
};
const SCRIPT = new Set(['.js', '.mjs']);

function walk(dir) {
  const files = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = join(dir, entry.name);
    if (entry.isDirectory()) files.push(...walk(full));
    else if (entry.isFile()) files.push(full);
  }
  return files;
}

const cacheDir = join(out, 'br-cache');
mkdirSync(cacheDir, { recursive: true });

// Byte order of the UTF-8 keys, which is what the C++ lookup compares.
const byBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));

const entries = walk(dist)
  .map((full) => ({ full, key: '/' + relative(dist, full).split('\\').join('/') }))
  .filter(({ key }) => !key.startsWith('/.vite/'))
  .sort((a, b) => byBytes(a.key, b.key));

const hashes = [];
const asm = ['// Generated: the compressed interface files.', '.section .rodata'];
const decls = [];
const rows = [];
entries.forEach(({ full, key }, i) => {
  const bytes = readFileSync(full);
  const digest = createHash('sha256').update(bytes).digest();
  const ext = extname(key).toLowerCase();
  if (SCRIPT.has(ext)) hashes.push(`'sha256-${digest.toString('base64')}'`);
  const cached = join(cacheDir, digest.toString('hex') + '.br');
  if (!existsSync(cached)) {
    const compressed = brotliCompressSync(bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    });
    writeFileSync(cached, compressed);
  }
  const sym = `tw_asset_${i}`;
  asm.push('.balign 16', `.global ${sym}_begin`, `.hidden ${sym}_begin`, `${sym}_begin:`,
           `.incbin "${cached}"`, `.global ${sym}_end`, `.hidden ${sym}_end`, `${sym}_end:`);
  decls.push(`extern const unsigned char ${sym}_begin[];`, `extern const unsigned char ${sym}_end[];`);
  const mime = MIME[ext] ?? 'application/octet-stream';
  rows.push(`    {${JSON.stringify(key)}, ${JSON.stringify(mime)}, ${sym}_begin, ${sym}_end, ${bytes.length}u},`);
});
asm.push('.section .note.GNU-stack,"",@progbits', '');
hashes.sort(byBytes);

if (!entries.some((e) => e.key === '/index.html') || !entries.some((e) => e.key === '/startup.html')) {
  console.error('embed-assets: the interface build lacks index.html or startup.html');
  process.exit(1);
}

const cpp = `// Generated from the built interface; do not edit.
#include "shell/embedded_assets.h"

extern "C" {
${decls.join('\n')}
}

namespace tw {
namespace {
const EmbeddedAsset kAssets[] = {
${rows.join('\n')}
};
const std::string_view kScriptHashes[] = {
${hashes.map((h) => `    ${JSON.stringify(h)},`).join('\n')}
};
}  // namespace

std::span<const EmbeddedAsset> embedded_assets() { return kAssets; }
std::span<const std::string_view> script_hashes() { return kScriptHashes; }

}  // namespace tw
`;

mkdirSync(out, { recursive: true });
const write = (name, text) => {
  const path = join(out, name);
  if (!existsSync(path) || readFileSync(path, 'utf8') !== text) writeFileSync(path, text);
};
write('assets.S', asm.join('\n'));
write('asset_index.cpp', cpp);
writeFileSync(join(out, 'assets.stamp'), `${entries.length} files\n`);
const total = entries.reduce((n, { full }) => n + statSync(full).size, 0);
console.log(`embed-assets: ${entries.length} files, ${hashes.length} scripts, ${total} bytes before compression`);
