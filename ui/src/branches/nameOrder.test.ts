import { describe, expect, it } from "vitest";
import { compareNames, nameKey, sortByName } from "./nameOrder";

// A small deterministic generator, so that a failure names the same names every run.
function generator(seed: number) {
  let state = seed;
  return (below: number) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % below;
  };
}

const ALPHABET = "aAbBzZ019-_./@~+x";
function randomNames(count: number, seed: number): string[] {
  const next = generator(seed);
  const names: string[] = [];
  for (let index = 0; index < count; index += 1) {
    let name = "";
    const length = 1 + next(9);
    for (let at = 0; at < length; at += 1) name += ALPHABET[next(ALPHABET.length)];
    names.push(name);
  }
  return names;
}

// What the sidebar showed before the keys: a stable sort through the collator.
const collatorOrder = (names: readonly string[]) => [...names].sort(compareNames);

describe("sortByName", () => {
  it.each([
    ["branch names with numbers", ["tarea-10", "tarea-9", "Tarea-2", "tarea-010", "tarea-1", "tarea-1b", "tarea1", "tarea-1-b"]],
    ["versions", ["v1.10.0", "v1.2.3", "v01.2.3", "v1.2", "v10", "v2", "release/1.0"]],
    ["case and punctuation", ["Main", "main", "a_b", "a-b", "a.b", "ab", "a/b", "A-B", "zeta", "_x", "~x", "9"]],
    ["accented names, which only the collator places", ["árbol", "arbol", "Árbol", "zeta", "ñandú", "nube", "obra"]],
    ["one accented name among plain ones", ["beta", "alfa", "canción", "gamma", "Alfa"]],
    ["long runs of digits", [`n${"9".repeat(250)}`, `n${"1".repeat(251)}`, "n5"]],
  ])("orders %s as the collator does, equal names keeping their order", (_name, names) => {
    expect(sortByName([...names], (name) => name)).toEqual(collatorOrder(names));
  });

  it.each([1, 2, 3, 4, 5])("orders random ASCII names as the collator does (seed %i)", (seed) => {
    const names = randomNames(2000, seed);
    expect(sortByName([...names], (name) => name)).toEqual(collatorOrder(names));
  });

  it("sorts the items it is given by the name read from each", () => {
    const items = [{ label: "b", id: 1 }, { label: "A", id: 2 }, { label: "a", id: 3 }];
    expect(sortByName(items, (item) => item.label).map((item) => item.id)).toEqual([2, 3, 1]);
  });
});

describe("nameKey", () => {
  it.each([
    ["tarea-1", "Tarea-01"],
    ["Main", "main"],
  ])("gives %s and %s, which the collator holds equal, one key", (left, right) => {
    expect(compareNames(left, right)).toBe(0);
    expect(nameKey(left)).not.toBeNull();
    expect(nameKey(left)).toBe(nameKey(right));
  });

  it.each(["canción", "tab\there", "名前"])("leaves %s to the collator", (name) => {
    expect(nameKey(name)).toBeNull();
  });
});
