// Animates file rows that move from the unstaged list to the staged list:
// their positions are measured before the action and each row of the staged
// list glides from there once the lists are drawn again.

import { useCallback, useLayoutEffect, useRef, type RefObject } from "react";

const MEASURED = 64;
const ANIMATED = 8;
const DURATION_MS = 260;

function reducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

function isVisible(rect: DOMRect): boolean {
  return rect.bottom >= 0 && rect.top <= window.innerHeight && rect.height > 0;
}

/**
 * `capture` measures the rows of the given paths in the source list; the
 * next change of `trigger` plays the move into the target list.
 */
export function useRowMoveAnimation(container: RefObject<HTMLElement | null>, source: string, target: string, trigger: unknown) {
  const measured = useRef<Map<string, DOMRect> | null>(null);

  const capture = useCallback(
    (paths: readonly string[] | null) => {
      measured.current = null;
      const root = container.current;
      if (!root || reducedMotion()) return;
      const wanted = paths ? new Set(paths) : null;
      const rects = new Map<string, DOMRect>();
      for (const row of Array.from(root.querySelectorAll<HTMLElement>(`${source} li[data-path]`))) {
        if (rects.size >= MEASURED) break;
        const path = row.dataset.path!;
        if (wanted && !wanted.has(path)) continue;
        const rect = row.getBoundingClientRect();
        if (isVisible(rect)) rects.set(path, rect);
      }
      measured.current = rects.size > 0 ? rects : null;
    },
    [container, source],
  );

  useLayoutEffect(() => {
    const rects = measured.current;
    const root = container.current;
    if (!rects || !root) return;
    measured.current = null;
    let played = 0;
    for (const row of Array.from(root.querySelectorAll<HTMLElement>(`${target} li[data-path]`))) {
      if (played >= ANIMATED) break;
      const before = rects.get(row.dataset.path!);
      if (!before || typeof row.animate !== "function") continue;
      const after = row.getBoundingClientRect();
      const dx = before.left - after.left;
      const dy = before.top - after.top;
      if (dx === 0 && dy === 0) continue;
      row.animate([{ transform: `translate(${dx}px, ${dy}px)` }, { transform: "translate(0, 0)" }], {
        duration: DURATION_MS,
        easing: "cubic-bezier(0.2, 0, 0, 1)",
      });
      played += 1;
    }
  }, [trigger, container, target]);

  return capture;
}
