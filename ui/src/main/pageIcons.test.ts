import { afterEach, describe, expect, it } from "vitest";
import { installPageIcons } from "./pageIcons";

const links = () =>
  Array.from(document.head.querySelectorAll("link")).map((link) => [link.getAttribute("rel"), link.getAttribute("type"), link.getAttribute("href")]);

afterEach(() => {
  document.head.innerHTML = "";
});

describe("installPageIcons", () => {
  it("links the SVG icon and the alternate icon from the interface's own files, once", () => {
    installPageIcons();
    installPageIcons();
    expect(links()).toEqual([
      ["icon", "image/svg+xml", "/favicon.svg?v=4"],
      ["alternate icon", null, "/favicon.ico?v=4"],
    ]);
  });

  it("keeps icon links the page already has", () => {
    document.head.innerHTML = '<link rel="icon" type="image/svg+xml" href="/favicon.svg?v=4">';
    installPageIcons();
    expect(links()).toEqual([
      ["icon", "image/svg+xml", "/favicon.svg?v=4"],
      ["alternate icon", null, "/favicon.ico?v=4"],
    ]);
  });
});
