import { describe, expect, it } from "vitest";
import { looseCollator } from "../../shared/commits/refs";
import { computeBranchColors, firstInOrder, nameHash } from "./branchColors";
import type { GraphEntry } from "./types";

const commit = (hash: string, parents: string[] = [], refs: string[] = []): GraphEntry => ({ hash, parents, refs });

// A small deterministic generator, so that a failure names the same case every run.
function generator(seed: number) {
  let state = seed;
  return (below: number) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % below;
  };
}

describe("nameHash", () => {
  // The hash as first written, in floating-point arithmetic: the colours of names must not move.
  const floatHash = (name: string) => {
    let hash = 0;
    for (let index = 0; index < name.length; index += 1) hash = (hash * 31 + name.charCodeAt(index)) % 4294967296;
    return hash;
  };

  it.each([[""], ["main"], ["equipo-39/epica-6/tarea-3999"], ["rama-suelta-4999"], ["ñandú/€"], ["\uffff".repeat(40)], ["x".repeat(300)]])(
    "hashes %j as before",
    (name) => {
      expect(nameHash(name)).toBe(floatHash(name));
    },
  );
});

describe("firstInOrder", () => {
  const byNumber = (left: { n: number }, right: { n: number }) => left.n - right.n;

  it.each([
    [0, [3, 1, 2]],
    [2, []],
    [2, [5]],
    [3, [3, 1, 2]],
    [5, [3, 1, 2]],
    [3, [2, 2, 1, 2, 1, 0, 2]],
  ])("keeps the first %i as a stable sort of %j would", (count, numbers) => {
    const items = numbers.map((n, id) => ({ n, id }));
    expect(firstInOrder(items, count, byNumber)).toEqual([...items].sort(byNumber).slice(0, count));
  });

  it.each([1, 2, 3])("agrees with a stable sort on many items with repeated keys (seed %i)", (seed) => {
    const next = generator(seed);
    const items = Array.from({ length: 3000 }, (_, id) => ({ n: next(200), id }));
    for (const count of [1, 5, 7, 40]) expect(firstInOrder(items, count, byNumber)).toEqual([...items].sort(byNumber).slice(0, count));
  });
});

describe("branch colours with many branches", () => {
  it("gives the palette to main, develop, the current branch and the first names in alphabetical order", () => {
    const next = generator(7);
    const names = Array.from({ length: 400 }, (_, index) => `rama-${index}`);
    names.push("Alfa", "alfa", "beta", "develop", "main", "zeta-actual");
    // Every branch on a commit of its own, in a shuffled order.
    for (let index = names.length - 1; index > 0; index -= 1) {
      const other = next(index + 1);
      [names[index], names[other]] = [names[other], names[index]];
    }
    const history = names.map((name) => commit(`c-${name}`, [], [name === "main" ? "HEAD -> main" : name]));
    const colors = computeBranchColors(history, "zeta-actual", []);

    const colorOf = (name: string) => colors.get(`c-${name}`);
    expect([colorOf("main"), colorOf("develop"), colorOf("zeta-actual")]).toEqual([0, 1, 2]);
    // "Alfa" and "alfa" are equal to the collator: the one met first in the history comes first.
    const [firstAlfa, secondAlfa] = names.indexOf("Alfa") < names.indexOf("alfa") ? ["Alfa", "alfa"] : ["alfa", "Alfa"];
    const rest = names.filter((name) => !["main", "develop", "zeta-actual"].includes(name)).sort(looseCollator.compare);
    expect(rest.slice(0, 4)).toEqual([firstAlfa, secondAlfa, "beta", "rama-0"]);
    expect([firstAlfa, secondAlfa, "beta", "rama-0"].map(colorOf)).toEqual([3, 4, 5, 6]);
    // Every other name takes a colour from 2 to 6.
    for (const name of rest.slice(4)) expect(colorOf(name)).toBeGreaterThanOrEqual(2);
    expect(new Set(rest.slice(4).map(colorOf))).toEqual(new Set([2, 3, 4, 5, 6]));
  });
});
