import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

// The main page's head as the build serves it: its icons are the interface's own files.
const uiRoot = resolve(import.meta.dirname, "../..");
const page = new DOMParser().parseFromString(readFileSync(resolve(uiRoot, "index.html"), "utf8"), "text/html");

describe("the main page's head", () => {
  it("links the SVG icon and the alternate icon, both shipped with the interface", () => {
    const links = Array.from(page.head.querySelectorAll("link")).map((link) => [link.getAttribute("rel"), link.getAttribute("type"), link.getAttribute("href")]);
    expect(links).toEqual([
      ["icon", "image/svg+xml", "/favicon.svg?v=4"],
      ["alternate icon", null, "/favicon.ico?v=4"],
    ]);
    for (const [, , href] of links) expect(existsSync(resolve(uiRoot, "public", href!.replace(/^\/|\?.*$/g, "")))).toBe(true);
  });

  it("keeps the language, theme colour and title", () => {
    expect(page.documentElement.lang).toBe("es");
    expect(page.querySelector('meta[name="theme-color"]')?.getAttribute("content")).toBe("#0f172a");
    expect(page.title).toBe("Tarnwick · local-first Git");
  });
});
