import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";

// Windowing of long lists (the history's commit rows, the changed files): only the rows near the
// scrolled-to part of the list are mounted, with empty blocks of the right height standing in for
// the others, so opening and scrolling a long list costs the same as a short one.

/** Rows mounted beyond each edge of the visible part, in pixels. */
export const OVERSCAN_PX = 480;
/** The scroll position is followed in steps of this size, so scrolling re-renders now and then, not per pixel. */
export const SCROLL_STEP_PX = 240;

export type RowSegment = { kind: "row"; index: number } | { kind: "gap"; key: string; height: number };

/** offsets[i] is the top of row i within the rows, offsets[n] their whole height. */
export function rowOffsets(keys: readonly string[], heights: ReadonlyMap<string, number>, estimate: number): Float64Array {
  const offsets = new Float64Array(keys.length + 1);
  for (let i = 0; i < keys.length; i++) offsets[i + 1] = offsets[i] + (heights.get(keys[i]) ?? estimate);
  return offsets;
}

// The first row whose bottom lies below y, or the last row when none does.
function firstEndingBelow(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 2;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (offsets[mid + 1] <= y) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** The rows [first, end) that meet the band from top to bottom (pixels within the rows). */
export function rowRange(offsets: Float64Array, top: number, bottom: number): [number, number] {
  const count = offsets.length - 1;
  if (count === 0) return [0, 0];
  const first = firstEndingBelow(offsets, Math.max(0, top));
  let end = first;
  while (end < count && offsets[end] < bottom) end++;
  return [first, Math.max(end, Math.min(first + 1, count))];
}

/** The mounted rows in order, with a gap for each run of rows left out (the pinned row stays in). */
export function rowSegments(offsets: Float64Array, first: number, end: number, pinned: number | null): RowSegment[] {
  const indices: number[] = [];
  if (pinned !== null && pinned < first) indices.push(pinned);
  for (let index = first; index < end; index++) indices.push(index);
  if (pinned !== null && pinned >= end && pinned < offsets.length - 1) indices.push(pinned);
  // Gaps are keyed by their place (before the rows, between two runs, after them), not by the
  // rows they stand for: scrolling then only changes the gaps' heights, instead of removing the
  // gap elements and adding new ones before and after the rows at every step.
  const segments: RowSegment[] = [];
  let at = 0;
  for (const index of indices) {
    if (index > at) segments.push({ kind: "gap", key: segments.length === 0 ? "gap-start" : "gap-between", height: offsets[index] - offsets[at] });
    segments.push({ kind: "row", index });
    at = index + 1;
  }
  const count = offsets.length - 1;
  if (at < count) segments.push({ kind: "gap", key: "gap-end", height: offsets[count] - offsets[at] });
  return segments;
}

/** What a list mounts for while neither it nor its window has a size yet. */
const UNLAID_VIEWPORT_PX = 800;

/**
 * The height of the scroll area, or the window's before the area has been laid out. A window
 * not shown yet (the main window behind the start-up intro) is 0 pixels high and its areas a
 * few pixels at most: the list then mounts a screen's worth of rows, so the first frame shown
 * already holds them instead of one.
 */
function viewportHeight(list: HTMLElement | null): number {
  const inner = typeof window === "undefined" ? 0 : window.innerHeight;
  if (inner <= 0) return UNLAID_VIEWPORT_PX;
  const height = list?.clientHeight ?? 0;
  return height > 0 ? height : inner;
}

/**
 * Follows the scroll area `element` (null while it is not shown) whose rows, one per key and
 * each an element with `data-row-key`, start at the element `start`. Rows are measured once
 * mounted; the others count `estimate` pixels. The focused row stays mounted while it has the
 * focus, wherever the list is scrolled. When `scrollResetKey` changes (another search), the
 * list goes back to its top, so the new rows show at once instead of a blank scrolled-past part.
 */
export function useRowWindow(
  element: HTMLElement | null,
  start: RefObject<HTMLElement | null>,
  keys: readonly string[],
  estimate: number,
  scrollResetKey = "",
): RowSegment[] {
  const [heights, setHeights] = useState<ReadonlyMap<string, number>>(() => new Map());
  const [view, setView] = useState(() => ({ top: 0, height: viewportHeight(null) }));
  const [focused, setFocused] = useState<string | null>(null);
  // The first frame of a list shows only the rows in sight; the rows beyond its edges (and the
  // next scroll step's) follow two frames later, so the list appears without waiting for rows
  // nobody sees yet.
  const [overscan, setOverscan] = useState(0);
  const offsets = useMemo(() => rowOffsets(keys, heights, estimate), [keys, heights, estimate]);

  useEffect(() => {
    if (!element || overscan > 0) return;
    if (typeof requestAnimationFrame === "undefined") {
      setOverscan(OVERSCAN_PX);
      return;
    }
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => setOverscan(OVERSCAN_PX));
    });
    return () => cancelAnimationFrame(frame);
  }, [element, overscan]);

  useEffect(() => {
    if (!element) return;
    const follow = () => {
      const top = Math.max(0, element.scrollTop - (start.current?.offsetTop ?? 0));
      const next = { top: Math.floor(top / SCROLL_STEP_PX) * SCROLL_STEP_PX, height: viewportHeight(element) };
      setView((current) => (current.top === next.top && current.height === next.height ? current : next));
    };
    const focusIn = (event: FocusEvent) => {
      const target = event.target as HTMLElement | null;
      const key = typeof target?.closest === "function" ? (target.closest<HTMLElement>("[data-row-key]")?.dataset.rowKey ?? undefined) : undefined;
      setFocused(key ?? null);
    };
    const focusOut = (event: FocusEvent) => {
      const next = event.relatedTarget as HTMLElement | null;
      if (!next || !element.contains(next)) setFocused(null);
    };
    follow();
    element.addEventListener("scroll", follow, { passive: true });
    element.addEventListener("focusin", focusIn);
    element.addEventListener("focusout", focusOut);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(follow);
    observer?.observe(element);
    if (!observer) window.addEventListener("resize", follow);
    return () => {
      element.removeEventListener("scroll", follow);
      element.removeEventListener("focusin", focusIn);
      element.removeEventListener("focusout", focusOut);
      observer?.disconnect();
      if (!observer) window.removeEventListener("resize", follow);
    };
  }, [element, start]);

  // A new search starts at the top of its rows. Done before the frame is painted, so the
  // rows of the old scroll position never show over the new list.
  const lastResetKey = useRef(scrollResetKey);
  useLayoutEffect(() => {
    if (!element || lastResetKey.current === scrollResetKey) return;
    lastResetKey.current = scrollResetKey;
    element.scrollTop = 0;
    setView((current) => (current.top === 0 ? current : { ...current, top: 0 }));
  }, [element, scrollResetKey]);

  // Other rows (a refresh) may leave the list shorter than its scroll position: read the
  // position again, as the browser has clamped it, without waiting for a scroll event.
  useLayoutEffect(() => {
    if (!element) return;
    const top = Math.floor(Math.max(0, element.scrollTop - (start.current?.offsetTop ?? 0)) / SCROLL_STEP_PX) * SCROLL_STEP_PX;
    setView((current) => (current.top === top ? current : { ...current, top }));
  }, [element, start, keys]);

  // Measure the mounted rows before the frame is painted; a row without a layout (height 0)
  // keeps its estimate. It runs after every render, because any render may mount other rows;
  // it sets the heights only when one differs, so the measuring settles.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- measured after every render on purpose
  useLayoutEffect(() => {
    if (!element) return;
    let changed: Map<string, number> | null = null;
    // The rows' own parent: the scroll area may hold other windowed lists.
    const scope = start.current?.parentElement ?? element;
    scope.querySelectorAll<HTMLElement>("[data-row-key]").forEach((row) => {
      const key = row.dataset.rowKey as string;
      const height = row.offsetHeight;
      // A row of the estimated height changes nothing, so most steps render once.
      if (height > 0 && (heights.get(key) ?? estimate) !== height) {
        changed ??= new Map(heights);
        changed.set(key, height);
      }
    });
    // Forget rows of earlier histories once they clearly outnumber the current ones.
    if (!changed && heights.size > 4 * keys.length + 1000) {
      const current = new Set(keys);
      changed = new Map([...heights].filter(([key]) => current.has(key)));
    }
    if (changed) setHeights(changed);
  });

  const pinnedIndex = useMemo(() => (focused === null ? -1 : keys.indexOf(focused)), [keys, focused]);
  const ahead = overscan > 0 ? SCROLL_STEP_PX + overscan : 0;
  const [first, end] = rowRange(offsets, view.top - overscan, view.top + view.height + ahead);
  return useMemo(() => rowSegments(offsets, first, end, pinnedIndex >= 0 ? pinnedIndex : null), [offsets, first, end, pinnedIndex]);
}
