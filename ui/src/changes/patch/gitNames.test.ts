import { describe, expect, it } from "vitest";
import { fileLine, quoteHeaderName, readHeaderName } from "./gitNames";

const bytes = (text: string) => new TextEncoder().encode(text);

describe("header names", () => {
  it.each([
    ["plain", "a/f.txt", "a/f.txt", false],
    ["a double quote", 'a/x"y', '"a/x\\"y"', false],
    ["a backslash", "a/x\\y", '"a/x\\\\y"', false],
    ["a TAB and a newline", "a/x\ty\nz", '"a/x\\ty\\nz"', false],
    ["another control character", "a/x\u0001y", '"a/x\\001y"', false],
    ["non-ASCII kept as text", "a/canción", "a/canción", false],
    ["non-ASCII as octal (core.quotePath)", "a/canción", '"a/canci\\303\\263n"', true],
  ])("quotes and reads back a name with %s", (_name, path, written, octal) => {
    expect(quoteHeaderName(bytes(path), octal)).toBe(written);
    const read = readHeaderName(written);
    expect(read && new TextDecoder().decode(read.bytes)).toBe(path);
    expect(read?.octal).toBe(octal);
  });

  it("keeps bytes that are not UTF-8, writing them as octal", () => {
    const latin1 = new Uint8Array([0x61, 0x2f, 0xf1, 0x2e, 0x74]);
    expect(quoteHeaderName(latin1)).toBe('"a/\\361.t"');
    expect(readHeaderName('"a/\\361.t"')?.bytes).toEqual(latin1);
  });

  it("drops the TAB Git writes after a plain name holding a space, and adds it back", () => {
    expect(new TextDecoder().decode(readHeaderName("b/con espacio.txt\t")!.bytes)).toBe("b/con espacio.txt");
    expect(fileLine("+++", bytes("b/con espacio.txt"))).toBe("+++ b/con espacio.txt\t");
    expect(fileLine("---", bytes("a/sin.txt"))).toBe("--- a/sin.txt");
  });

  it.each([['"a/sin cierre'], ['"a/\\q"']])("refuses the malformed quoted name %j", (written) => {
    expect(readHeaderName(written)).toBeNull();
  });
});
