// A bar of controls that must stay on one row: when its controls do not fit, it is
// drawn tighter step by step (its `data-fit` goes from 0 up to `levels`; the styles say
// what each step hides) until they fit or no step is left.

import { useLayoutEffect, type RefObject } from "react";

/** Sets the lowest level at which `bar` does not overflow; answers it. */
export function fitLevel(bar: HTMLElement, levels: number): number {
  let level = 0;
  bar.dataset.fit = "0";
  while (level < levels && bar.scrollWidth > bar.clientWidth) {
    level += 1;
    bar.dataset.fit = String(level);
  }
  return level;
}

/** Keeps `ref`'s bar fitted as the window, the zoom or its content change. */
export function useFitLevel(ref: RefObject<HTMLElement | null>, levels: number): void {
  useLayoutEffect(() => {
    const bar = ref.current;
    if (!bar) return;
    let frame = 0;
    const fit = () => {
      cancelAnimationFrame(frame);
      frame = 0;
      fitLevel(bar, levels);
    };
    const later = () => {
      if (frame === 0) frame = requestAnimationFrame(fit);
    };
    fit();
    // The interface fonts arrive after the first drawing and widen the labels.
    void document.fonts?.ready.then(later);
    const resize = typeof ResizeObserver === "function" ? new ResizeObserver(later) : null;
    resize?.observe(bar);
    // A longer branch name, a count or the merge state's label changes what the bar holds.
    const content = typeof MutationObserver === "function" ? new MutationObserver(later) : null;
    content?.observe(bar, { subtree: true, childList: true, characterData: true });
    return () => {
      cancelAnimationFrame(frame);
      resize?.disconnect();
      content?.disconnect();
    };
  }, [ref, levels]);
}
