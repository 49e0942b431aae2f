// The shell's own opener refuses every address the interface's allow-list refuses: both
// sides read one table of addresses, and the backend's tests hold the shell to it.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { isAllowedExternalUrl } from "../links";

interface AddressCase {
  url: string;
  allowed: boolean;
}

const table = JSON.parse(
  readFileSync(resolve(import.meta.dirname, "../../../../tests/shell/data/opener_addresses.json"), "utf8"),
) as AddressCase[];

describe("the opener's shared address table", () => {
  it("holds addresses of both kinds", () => {
    expect(table.filter((c) => c.allowed).length).toBeGreaterThan(20);
    expect(table.filter((c) => !c.allowed).length).toBeGreaterThan(20);
  });

  it.each(table.map((c) => [JSON.stringify(c.url), c.allowed, c.url] as const))("%s allowed: %s", (_label, allowed, url) => {
    expect(isAllowedExternalUrl(url)).toBe(allowed);
  });
});
