// Draws only the rows of a long list that lie in (or near) the visible part of
// the scroll area that holds it. The rows have one fixed height; spacers stand
// in for the rows above and below. Short lists, and pages without layout, draw
// every row.

import { useLayoutEffect, useRef, useState } from "react";

/** The height of one row in CSS pixels; the stylesheet gives every branch row this height. */
export const ROW_HEIGHT = 24;
/** Lists shorter than this are drawn whole. */
export const WINDOW_FROM = 300;
const OVERSCAN = 32;
// The range moves in whole chunks, so scrolling redraws the list only when it crosses a chunk's edge.
const CHUNK = 32;

function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return null;
}

/** The rows [first, last) to draw given the list's top relative to the visible area's top. */
export function visibleRange(count: number, listTop: number, viewHeight: number, rowHeight: number): [number, number] {
  if (rowHeight <= 0) return [0, count];
  const top = Math.floor(-listTop / rowHeight) - OVERSCAN;
  const bottom = Math.ceil((viewHeight - listTop) / rowHeight) + OVERSCAN;
  const first = Math.min(count, Math.max(0, Math.floor(top / CHUNK) * CHUNK));
  const last = Math.min(count, Math.max(first, Math.ceil(bottom / CHUNK) * CHUNK));
  return [first, last];
}

export function useRowWindow<T extends HTMLElement>(count: number) {
  const anchor = useRef<T>(null);
  const windowed = count >= WINDOW_FROM;
  const [range, setRange] = useState<[number, number]>(() => [0, Math.min(count, 2 * CHUNK)]);
  // The range last asked for: a scroll within the same chunks asks for no render at all.
  const asked = useRef(range);

  useLayoutEffect(() => {
    const start = anchor.current;
    const scroller = windowed && start ? scrollParent(start) : null;
    if (!start || !scroller) return;
    const update = () => {
      // A drawn row tells the on-screen height of a row (the interface zoom scales it).
      const row = start.nextElementSibling;
      const measured = row instanceof HTMLElement && row.dataset.row !== undefined ? row.getBoundingClientRect().height : 0;
      const height = measured > 0 ? measured : ROW_HEIGHT;
      const view = scroller.getBoundingClientRect();
      const next = visibleRange(count, start.getBoundingClientRect().top - view.top, view.height, height);
      if (asked.current[0] === next[0] && asked.current[1] === next[1]) return;
      asked.current = next;
      setRange(next);
    };
    update();
    let frame = 0;
    const schedule = () => {
      if (frame === 0) {
        frame = requestAnimationFrame(() => {
          frame = 0;
          update();
        });
      }
    };
    scroller.addEventListener("scroll", schedule, { passive: true });
    window.addEventListener("resize", schedule);
    return () => {
      cancelAnimationFrame(frame);
      scroller.removeEventListener("scroll", schedule);
      window.removeEventListener("resize", schedule);
    };
  }, [count, windowed]);

  if (!windowed) return { anchor, first: 0, last: count, windowed };
  const [first, last] = [Math.min(range[0], count), Math.min(range[1], count)];
  return { anchor, first, last, windowed };
}
