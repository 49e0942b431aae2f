import { readFileSync } from "node:fs";
import { resolve } from "node:path";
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

export default defineConfig({
  base: "/",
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
    restoreMocks: true,
  },
});
