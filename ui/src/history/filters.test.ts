import { describe, expect, it } from "vitest";
import type { HistoryEntry } from "../shared/repository";
import { blankHistoryEntry } from "../shared/testing/fixtures";
import { activeFilterCount, authorOptions, emptyFilters, filterHistory, historyCountText, pendingLegend } from "./filters";
import { readStoredGraphPreferences } from "./graphPreferences";

const entry = (hash: string, extra: Partial<HistoryEntry>) => blankHistoryEntry(hash, [], extra);

const history = [
  entry("aaaaaaa1111", { subject: "Añade el lector", authorName: "Ana", authorEmail: "ana@example.com", authoredAt: "2026-03-03T23:30:00-05:00", changedFiles: ["src/reader.ts"], refs: ["HEAD -> main"] }),
  entry("bbbbbbb2222", { subject: "Corrige la vista", authorName: "Bruno", authorEmail: "bruno@example.com", authoredAt: "2026-03-05T10:00:00+02:00", changedFiles: ["ui/view.tsx"], refs: ["feature/x"] }),
  entry("ccccccc3333", { subject: "Sin fecha", authorName: "Ana", authorEmail: "ana@example.com", authoredAt: "ayer" }),
];

describe("filterHistory", () => {
  it.each([
    ["nothing", "", {}, ["aaaaaaa1111", "bbbbbbb2222", "ccccccc3333"]],
    ["the start of a hash", "bbbb", {}, ["bbbbbbb2222"]],
    ["a branch name from refs", "FEATURE/", {}, ["bbbbbbb2222"]],
    ["an e-mail", " ana@EXAMPLE ", {}, ["aaaaaaa1111", "ccccccc3333"]],
    ["an author filter", "", { author: "bru" }, ["bbbbbbb2222"]],
    ["the author's own date (23:30 at −05:00 is the 3rd)", "", { fromDate: "2026-03-03", toDate: "2026-03-03" }, ["aaaaaaa1111"]],
    ["a start date later than the end date", "", { fromDate: "2026-03-05", toDate: "2026-03-03" }, []],
    ["only a start date", "", { fromDate: "2026-03-04" }, ["bbbbbbb2222"]],
    ["a changed file", "", { file: "SRC/" }, ["aaaaaaa1111"]],
  ])("keeps the commits matching %s", (_name, search, filters, expected) => {
    expect(filterHistory(history, search, { ...emptyFilters, ...filters }).map((item) => item.hash)).toEqual(expected);
  });
});

describe("filter helpers", () => {
  it("counts the filters that are not blank", () => {
    expect(activeFilterCount({ author: " ", fromDate: "2026-01-01", toDate: "", file: "a" })).toBe(2);
  });

  it("lists every author name and e-mail once, sorted", () => {
    expect(authorOptions(history)).toEqual(["Ana", "ana@example.com", "Bruno", "bruno@example.com"]);
  });

  it.each([
    [1, "1 commit de origin/main sin integrar", "1 commit remoto pendiente de integrar desde origin/main."],
    [3, "3 commits de origin/main sin integrar", "3 commits remotos pendientes de integrar desde origin/main."],
  ])("words the pending legend for %i", (count, text, title) => {
    expect(pendingLegend(count, "origin/main")).toEqual({ text, title });
  });
});

describe("the history's counter", () => {
  it.each([
    [3, 3, "3 de 3 commits"],
    [1, 1, "1 de 1 commit"],
    [0, 1, "0 de 1 commit"],
    [1, 499, "1 de 499 commits"],
    [500, 500, "500 de los 500 commits más recientes"],
    [10, 500, "10 de los 500 commits más recientes"],
  ])("reads %i shown of %i loaded", (shown, loaded, text) => {
    expect(historyCountText(shown, loaded)).toBe(text);
  });
});

describe("stored graph preferences", () => {
  const storage = (text: string | null) => ({ getItem: () => text }) as unknown as Storage;
  it.each([
    [null, { colorMode: "branch", lineStyle: "curved", density: "comfortable" }],
    ["not json", { colorMode: "branch", lineStyle: "curved", density: "comfortable" }],
    ['{"colorMode":"lane","lineStyle":"straight","density":"compact"}', { colorMode: "lane", lineStyle: "straight", density: "compact" }],
    ['{"density":"huge"}', { colorMode: "branch", lineStyle: "curved", density: "comfortable" }],
  ])("reads %j", (text, expected) => {
    expect(readStoredGraphPreferences(storage(text))).toEqual(expected);
  });
});
