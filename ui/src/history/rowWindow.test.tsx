import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CommitSelection } from "../shared/commits";
import type { HistoryEntry } from "../shared/repository";
import { repositoryStatus } from "../shared/testing/fixtures";
import { HistoryView } from "./HistoryView";
import { OVERSCAN_PX, SCROLL_STEP_PX, rowOffsets, rowRange, rowSegments } from "../shared/rowWindow";

// Nothing here waits on time: the windowing follows scroll events, which the tests fire
// themselves and React applies at once inside act(). Timers are fake, so no real timer of
// anything rendered can run, and no test leans on one.
beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("row window arithmetic", () => {
  const offsets = rowOffsets(["a", "b", "c", "d", "e"], new Map([["b", 80]]), 50);

  it("adds measured heights and estimates", () => {
    expect(Array.from(offsets)).toEqual([0, 50, 130, 180, 230, 280]);
  });

  it("finds the rows that meet a band", () => {
    expect(rowRange(offsets, 0, 60)).toEqual([0, 2]);
    expect(rowRange(offsets, 130, 180)).toEqual([2, 3]);
    expect(rowRange(offsets, -500, 10_000)).toEqual([0, 5]);
    expect(rowRange(offsets, 10_000, 20_000)).toEqual([4, 5]);
    expect(rowRange(rowOffsets([], new Map(), 50), 0, 100)).toEqual([0, 0]);
  });

  it("stands gaps for the rows left out and keeps the pinned row in its place", () => {
    expect(rowSegments(offsets, 2, 4, null)).toEqual([
      { kind: "gap", key: "gap-start", height: 130 },
      { kind: "row", index: 2 },
      { kind: "row", index: 3 },
      { kind: "gap", key: "gap-end", height: 50 },
    ]);
    expect(rowSegments(offsets, 3, 5, 0)).toEqual([
      { kind: "row", index: 0 },
      { kind: "gap", key: "gap-between", height: 130 },
      { kind: "row", index: 3 },
      { kind: "row", index: 4 },
    ]);
  });
});

const hashOf = (index: number) => index.toString(16).padStart(8, "0");
const longHistory: HistoryEntry[] = Array.from({ length: 500 }, (_, index) => ({
  hash: hashOf(index),
  shortHash: hashOf(index).slice(0, 7),
  parents: index === 499 ? [] : [hashOf(index + 1)],
  subject: `Cambio ${index}`,
  refs: index === 0 ? ["HEAD -> main"] : [],
  authorName: "Ana",
  authorEmail: "ana@example.com",
  authoredAt: "2026-03-03T10:00:00+00:00",
  changedFiles: ["a.txt"],
}));

const status = repositoryStatus();

function renderLongHistory() {
  const onSelectCommit = vi.fn();
  const view = (selection: CommitSelection) => (
    <HistoryView
      repoPath="/repo"
      history={longHistory}
      status={status}
      branches={[{ name: "main", current: true, upstream: null, ahead: 0, behind: 0 }]}
      remotes={[]}
      dataLoading={false}
      firstLoad={false}
      selection={selection}
      onSelectCommit={onSelectCommit}
      onSelectWorkingTree={vi.fn()}
      onClearSelection={vi.fn()}
      showMessage={vi.fn()}
      openExternalLink={vi.fn(async () => undefined)}
    />
  );
  const { rerender } = render(view(null));
  const select = (selection: CommitSelection) => rerender(view(selection));
  // Found by role and name through the attributes: the role queries' visibility checks walk the
  // computed styles of every row, which is most of these tests' time on a busy machine.
  const list = document.querySelector<HTMLElement>('[role="listbox"][aria-label="Historial de commits y cambios sin confirmar"]');
  if (!list) throw new Error("the history list box is missing");
  let scrollTop = 0;
  Object.defineProperty(list, "scrollTop", { configurable: true, get: () => scrollTop, set: (value: number) => (scrollTop = value) });
  const scrollTo = (top: number) =>
    act(() => {
      list.scrollTop = top;
      fireEvent.scroll(list);
    });
  return { list, scrollTo, onSelectCommit, select };
}

/** The list's options in document order. */
const optionsOf = (list: HTMLElement) => Array.from(list.querySelectorAll<HTMLElement>('[role="option"]'));

describe("HistoryView with a long history", () => {
  it("mounts the rows near the scrolled-to part and tells each option's place", () => {
    const { list, scrollTo } = renderLongHistory();
    let rows = optionsOf(list);
    expect(rows.length).toBeGreaterThan(10);
    expect(rows.length).toBeLessThan(100);
    expect(rows[0].getAttribute("aria-posinset")).toBe("1");
    expect(rows[0].getAttribute("aria-setsize")).toBe("500");
    expect(screen.getByText("500 de los 500 commits más recientes")).toBeTruthy();

    scrollTo(250 * 54);
    rows = optionsOf(list);
    expect(rows.length).toBeLessThan(100);
    expect(within(list).getByText("Cambio 250")).toBeTruthy();
    expect(within(list).queryByText("Cambio 0")).toBeNull();

    scrollTo(500 * 54);
    expect(within(list).getByText("Cambio 499")).toBeTruthy();
  });

  it("shows the rows in sight first and the rows beyond the edges two frames later", () => {
    const { list } = renderLongHistory();
    const inSight = optionsOf(list).length;
    // jsdom's window is 768 pixels high.
    expect(inSight).toBe(Math.ceil(768 / 54));
    act(() => vi.advanceTimersToNextFrame());
    expect(optionsOf(list)).toHaveLength(inSight);
    act(() => vi.advanceTimersToNextFrame());
    expect(optionsOf(list)).toHaveLength(Math.ceil((768 + SCROLL_STEP_PX + OVERSCAN_PX) / 54));
  });

  it("keeps the scrolled-to rows when the view renders again with another selection", () => {
    const { list, scrollTo, select } = renderLongHistory();
    scrollTo(250 * 54);
    select({ kind: "commit", hash: hashOf(251) });
    const selected = optionsOf(list).filter((row) => row.getAttribute("aria-selected") === "true");
    expect(selected.map((row) => row.dataset.hash)).toEqual([hashOf(251)]);
    expect(within(list).getByText("Cambio 250")).toBeTruthy();
    expect(within(list).queryByText("Cambio 0")).toBeNull();
    select(null);
    expect(optionsOf(list).some((row) => row.getAttribute("aria-selected") === "true")).toBe(false);
    expect(within(list).getByText("Cambio 250")).toBeTruthy();
  });

  it("moves the window by changing only the gaps' heights and the rows entering and leaving", () => {
    const { list, scrollTo } = renderLongHistory();
    act(() => vi.advanceTimersToNextFrame());
    act(() => vi.advanceTimersToNextFrame());
    const gaps = () => Array.from(list.querySelectorAll<HTMLElement>(".history-rows-gap"));
    scrollTo(100 * 54);
    const [before, after] = gaps();
    const rows = new Map(optionsOf(list).map((row) => [row.dataset.hash, row]));
    const heights = [before.style.height, after.style.height];
    for (const step of [1, 2, 3]) {
      scrollTo(100 * 54 + step * SCROLL_STEP_PX);
      // The same two gap elements stand for the rows left out, only higher or lower.
      const [nowBefore, nowAfter, ...more] = gaps();
      expect(more).toEqual([]);
      expect(nowBefore).toBe(before);
      expect(nowAfter).toBe(after);
      expect([before.style.height, after.style.height]).not.toEqual(heights);
      // A row still in the window is the same element: only the entering rows are new.
      const kept = optionsOf(list).filter((row) => rows.has(row.dataset.hash));
      expect(kept.length).toBeGreaterThan(0);
      for (const row of kept) expect(row).toBe(rows.get(row.dataset.hash));
    }
  });

  it("keeps the focused row mounted and working while the list scrolls away from it", () => {
    const { list, scrollTo, onSelectCommit } = renderLongHistory();
    const first = optionsOf(list)[0];
    act(() => first.focus());
    scrollTo(400 * 54);
    expect(within(list).getByText("Cambio 400")).toBeTruthy();
    expect(document.activeElement).toBe(first);
    expect(first.isConnected).toBe(true);
    fireEvent.keyDown(first, { key: "Enter" });
    expect(onSelectCommit).toHaveBeenLastCalledWith(hashOf(0), true);
    act(() => first.blur());
    expect(within(list).queryByText("Cambio 0")).toBeNull();
  });

  it("shows the found rows from the top after a search made far down the list", () => {
    const { list, scrollTo } = renderLongHistory();
    scrollTo(250 * 54);
    const search = document.querySelector<HTMLInputElement>('input[type="search"][aria-label="Buscar en el historial"]');
    if (!search) throw new Error("the history search field is missing");
    // "Cambio 49" and "Cambio 490" to "Cambio 499".
    fireEvent.change(search, { target: { value: "Cambio 49" } });
    expect(list.scrollTop).toBe(0);
    expect(optionsOf(list)).toHaveLength(11);
    expect(within(list).getByText("Cambio 49")).toBeTruthy();
    // Scrolled again and searched again: the same.
    scrollTo(5 * 54);
    fireEvent.change(search, { target: { value: "Cambio 4" } });
    expect(list.scrollTop).toBe(0);
    expect(within(list).getByText("Cambio 4")).toBeTruthy();
  });

  it("filters over the whole history, not only the mounted rows", () => {
    const { list } = renderLongHistory();
    const search = document.querySelector<HTMLInputElement>('input[type="search"][aria-label="Buscar en el historial"]');
    if (!search) throw new Error("the history search field is missing");
    fireEvent.change(search, { target: { value: "Cambio 498" } });
    expect(screen.getByText("1 de los 500 commits más recientes")).toBeTruthy();
    expect(optionsOf(list)).toHaveLength(1);
  });
});
