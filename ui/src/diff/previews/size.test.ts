import { describe, expect, it } from "vitest";
import { decodeBase64, sizeText } from "./size";

describe("sizeText", () => {
  it.each([
    [null, ""],
    [12, "12 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [3482, "3.4 KB"],
    [53555, "52.3 KB"],
    [1048576, "1.0 MB"],
    [41943040, "40.0 MB"],
  ])("reads %s as %j", (size, expected) => {
    expect(sizeText(size)).toBe(expected);
  });
});

describe("decodeBase64", () => {
  it.each([
    ["", []],
    ["AAH/", [0, 1, 255]],
    ["UE5H", [80, 78, 71]],
  ])("decodes %j", (text, bytes) => {
    expect([...decodeBase64(text)]).toEqual(bytes);
  });
});
