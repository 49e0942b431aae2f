// The tab strip when its tabs do not fit: which sides hide tabs (the strip fades there and
// shows its arrows), the arrows' scroll, and the active tab kept in sight as it changes and
// as the window or the zoom resizes the strip.

import { useCallback, useLayoutEffect, useState, type RefObject } from "react";

// What the fade at an edge covers: a tab brought into sight clears it.
export const TAB_FADE_PX = 24;

export interface TabOverflow {
  start: boolean;
  end: boolean;
}

/** Which sides of `strip` hide some of its content. */
export function overflowOf(strip: Pick<HTMLElement, "scrollLeft" | "scrollWidth" | "clientWidth">): TabOverflow {
  const hidden = strip.scrollWidth - strip.clientWidth;
  if (hidden <= 1) return { start: false, end: false };
  return { start: strip.scrollLeft > 1, end: strip.scrollLeft < hidden - 1 };
}

/** The scroll position that shows the tab from `left` to `right` (strip pixels) clear of the fades. */
export function scrollToShow(strip: Pick<HTMLElement, "scrollLeft" | "clientWidth">, left: number, right: number): number {
  const margin = Math.min(TAB_FADE_PX, Math.max(0, (strip.clientWidth - (right - left)) / 2));
  if (left - margin < strip.scrollLeft) return Math.max(0, left - margin);
  if (right + margin > strip.scrollLeft + strip.clientWidth) return right + margin - strip.clientWidth;
  return strip.scrollLeft;
}

export function useTabOverflow(ref: RefObject<HTMLElement | null>, activeRoot: string | null, count: number) {
  const [overflow, setOverflow] = useState<TabOverflow>({ start: false, end: false });

  const measure = useCallback(() => {
    const strip = ref.current;
    if (!strip) return;
    const next = overflowOf(strip);
    setOverflow((current) => (current.start === next.start && current.end === next.end ? current : next));
  }, [ref]);

  const showActive = useCallback(() => {
    const strip = ref.current;
    const tab = Array.from(strip?.querySelectorAll<HTMLElement>("[data-tab-root]") ?? []).find((candidate) => candidate.dataset.tabRoot === activeRoot);
    if (!strip || !tab) return;
    // Offsets from the strip itself (it is the tabs' offset parent), in its own pixels whatever the zoom.
    strip.scrollLeft = scrollToShow(strip, tab.offsetLeft, tab.offsetLeft + tab.offsetWidth);
  }, [ref, activeRoot]);

  useLayoutEffect(() => {
    showActive();
    measure();
  }, [showActive, measure, count]);

  useLayoutEffect(() => {
    const strip = ref.current;
    if (!strip || typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(() => {
      showActive();
      measure();
    });
    observer.observe(strip);
    return () => observer.disconnect();
  }, [ref, showActive, measure]);

  const scroll = useCallback(
    (direction: -1 | 1) => {
      const strip = ref.current;
      if (!strip) return;
      strip.scrollBy?.({ left: direction * Math.max(120, strip.clientWidth * 0.7), behavior: "smooth" });
    },
    [ref],
  );

  return { ...overflow, measure, scroll };
}
