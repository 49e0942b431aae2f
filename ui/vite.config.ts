import { readdirSync, readFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { relative, resolve } from "node:path";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

const root = import.meta.dirname;
const { version } = JSON.parse(readFileSync(resolve(root, "package.json"), "utf8")) as { version: string };

// React, ReactDOM and the brand mark form one chunk that both pages load:
// the start-up page preloads it and the main page's top bar reuses it.
const brandChunkModules = [
  /[\\/]node_modules[\\/]react[\\/]/,
  /[\\/]node_modules[\\/]react-dom[\\/]/,
  /[\\/]node_modules[\\/]scheduler[\\/]/,
  /[\\/]src[\\/]brand[\\/]/,
  /[\\/]src[\\/]shared[\\/]bridge\.ts$/,
];

// The PDF preview's support files (character maps, standard fonts, image
// decoders, colour profiles) are served from the interface's own files under
// "pdfjs/", never fetched from the network.
function pdfjsSupportFiles(): Plugin {
  const source = resolve(root, "node_modules/pdfjs-dist");
  const folders = ["cmaps", "standard_fonts", "wasm", "iccs"];
  const walk = (folder: string): string[] =>
    readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
      entry.isDirectory() ? walk(resolve(folder, entry.name)) : [resolve(folder, entry.name)],
    );
  return {
    name: "tarnwick-pdfjs-support-files",
    apply: "build",
    generateBundle() {
      for (const folder of folders) {
        for (const file of walk(resolve(source, folder))) {
          this.emitFile({ type: "asset", fileName: `pdfjs/${relative(source, file).split("\\").join("/")}`, source: readFileSync(file) });
        }
      }
    },
  };
}

export default defineConfig({
  base: "/",
  plugins: [pdfjsSupportFiles()],
  define: {
    __APP_VERSION__: JSON.stringify(version),
  },
  build: {
    outDir: resolve(root, "dist"),
    emptyOutDir: true,
    assetsDir: "assets",
    // The pages must not carry inline scripts: the shell's content policy
    // only admits the script files themselves.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rolldownOptions: {
      input: {
        index: resolve(root, "index.html"),
        startup: resolve(root, "startup.html"),
      },
      output: {
        codeSplitting: {
          groups: [
            {
              name: "TarnwickBrand",
              test: (id: string) => brandChunkModules.some((pattern) => pattern.test(id)),
            },
          ],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/shared/testing/setup.ts"],
    restoreMocks: true,
    // Limits that hold on a loaded two-core machine, many times slower than an idle one; they
    // only decide how long a real failure takes to be reported. A test's own waits (findBy…,
    // waitFor; set from `asyncWaitMs` in the set-up file) end well before the test's limit, so
    // a missing element fails with its own message.
    testTimeout: 60_000,
    // One worker per core: by default Vitest leaves one core to itself, which on a two-core
    // machine halves the run although the main process sits idle once the workers start.
    maxWorkers: availableParallelism(),
    hookTimeout: 60_000,
    provide: { asyncWaitMs: 20_000 },
  },
});
