// File names as Git writes them in patch headers: C-style quoted when they
// hold '"', '\', a control character or (with core.quotePath) a byte above
// 0x7f, and followed by a TAB on "---"/"+++" lines when they hold a space.
// Names are kept as bytes, so a name that is not UTF-8 survives untouched.

const ESCAPES: Record<string, number> = { a: 7, b: 8, t: 9, n: 10, v: 11, f: 12, r: 13, '"': 34, "\\": 92 };
const LETTERS = new Map(Object.entries(ESCAPES).map(([letter, code]) => [code, letter]));

const encoder = new TextEncoder();
const decoder = new TextDecoder("utf-8");
const strictDecoder = new TextDecoder("utf-8", { fatal: true });

/** A name read from a header, as bytes. */
export interface HeaderName {
  bytes: Uint8Array;
  /** Git wrote bytes above 0x7f as octal escapes (core.quotePath). */
  octal: boolean;
}

/**
 * Reads the name at the start of `text` (a quoted or a plain one). A plain
 * name runs to the end of the text, without the TAB Git adds after names
 * that hold a space. `null` for a quoted name that is malformed.
 */
export function readHeaderName(text: string): HeaderName | null {
  if (!text.startsWith('"')) return { bytes: encoder.encode(text.replace(/\t$/, "")), octal: false };
  const bytes: number[] = [];
  let octal = false;
  let at = 1;
  while (at < text.length) {
    const char = text[at];
    if (char === '"') return { bytes: new Uint8Array(bytes), octal };
    if (char !== "\\") {
      const end = text.slice(at).search(/["\\]/);
      const run = end < 0 ? text.slice(at) : text.slice(at, at + end);
      bytes.push(...encoder.encode(run));
      at += run.length;
      continue;
    }
    const digits = /^[0-3][0-7][0-7]/.exec(text.slice(at + 1, at + 4));
    const letter = text[at + 1] ?? "";
    if (digits) {
      const value = parseInt(digits[0], 8);
      if (value > 0x7f) octal = true;
      bytes.push(value);
      at += 4;
    } else if (letter in ESCAPES) {
      bytes.push(ESCAPES[letter]);
      at += 2;
    } else {
      return null;
    }
  }
  return null;
}

function isUtf8(bytes: Uint8Array): boolean {
  try {
    strictDecoder.decode(bytes);
    return true;
  } catch {
    return false;
  }
}

/**
 * The name as Git writes it. Bytes above 0x7f become octal escapes when
 * `octal` is set or when they are not UTF-8 (a text line cannot carry them).
 */
export function quoteHeaderName(bytes: Uint8Array, octal = false): string {
  const escapeHigh = octal || !isUtf8(bytes);
  const mustQuote = (byte: number) => byte < 0x20 || byte === 0x7f || byte === 0x22 || byte === 0x5c || (escapeHigh && byte > 0x7f);
  if (!bytes.some(mustQuote)) return decoder.decode(bytes);
  let out = '"';
  let plain: number[] = [];
  const flush = () => {
    out += decoder.decode(new Uint8Array(plain));
    plain = [];
  };
  for (const byte of bytes) {
    if (!mustQuote(byte)) {
      plain.push(byte);
      continue;
    }
    flush();
    const letter = LETTERS.get(byte);
    out += letter !== undefined ? `\\${letter}` : `\\${byte.toString(8).padStart(3, "0")}`;
  }
  flush();
  return `${out}"`;
}

/** `prefix` followed by the name's bytes. */
export function withPrefix(prefix: string, bytes: Uint8Array): Uint8Array {
  const head = encoder.encode(prefix);
  const out = new Uint8Array(head.length + bytes.length);
  out.set(head);
  out.set(bytes, head.length);
  return out;
}

/** The name without `prefix` ("a/" or "b/"), or unchanged when it does not start with it. */
export function withoutPrefix(prefix: string, bytes: Uint8Array): Uint8Array {
  const head = encoder.encode(prefix);
  return head.every((byte, at) => bytes[at] === byte) ? bytes.slice(head.length) : bytes;
}

/** A "---" or "+++" line naming `bytes` (prefix included), as Git writes it. */
export function fileLine(marker: "---" | "+++", bytes: Uint8Array, octal = false): string {
  return `${marker} ${quoteHeaderName(bytes, octal)}${bytes.includes(0x20) ? "\t" : ""}`;
}
