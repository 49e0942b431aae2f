// A scrolled column whose content another repository replaces, or that shrinks: its scroll
// position stays inside what it now holds, so that it never shows the empty space past its end.

import { useLayoutEffect, useRef, type RefObject } from "react";

/** Brings `element`'s scroll position back inside its content; answers the position. */
export function clampScroll(element: HTMLElement): number {
  const end = Math.max(0, element.scrollHeight - element.clientHeight);
  if (element.scrollTop > end) element.scrollTop = end;
  return element.scrollTop;
}

/**
 * Keeps `ref`'s scroll position inside its content: back at the top when `owner` (the repository
 * shown) changes, and within the end whenever `content` (what it lists) changes.
 */
export function useScrollInside(ref: RefObject<HTMLElement | null>, owner: string, content: unknown): void {
  const shownOwner = useRef(owner);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    if (shownOwner.current !== owner) {
      shownOwner.current = owner;
      element.scrollTop = 0;
      return;
    }
    clampScroll(element);
  }, [ref, owner, content]);
}
