import { describe, expect, it } from "vitest";
import { counted } from "./plural";

describe("counted", () => {
  it.each([
    [0, "0 archivos"],
    [1, "1 archivo"],
    [2, "2 archivos"],
  ])("%i → %s", (count, text) => {
    expect(counted(count, "archivo", "archivos")).toBe(text);
  });
});
