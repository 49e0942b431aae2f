import { useEffect, useRef, useState, type RefObject } from "react";

/**
 * How many items of `items` to build: `step` at first, `step` more each time the returned marker
 * (placed after the last built item) comes within `margin` of the visible area, all of them where
 * the page cannot watch for that. Every item stays reachable by scrolling while a long list
 * builds only what is near the view. A new `items` list starts again from `step`.
 */
export function useRevealOnScroll<T>(items: readonly T[], step: number, margin = "600px"): [number, RefObject<HTMLSpanElement | null>] {
  const marker = useRef<HTMLSpanElement>(null);
  const [reveal, setReveal] = useState({ of: items, count: step });
  const watchable = typeof IntersectionObserver !== "undefined";
  const count = !watchable ? items.length : Math.min(items.length, reveal.of === items ? reveal.count : step);

  useEffect(() => {
    const node = marker.current;
    if (!node || !watchable || count >= items.length) return;
    // A fresh observer reports the marker's current state at once, so a marker still in view
    // after a step brings the next one without waiting for a scroll.
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((entry) => entry.isIntersecting)) return;
        observer.disconnect();
        setReveal({ of: items, count: count + step });
      },
      { rootMargin: margin },
    );
    observer.observe(node);
    return () => observer.disconnect();
  }, [items, count, step, margin, watchable]);

  return [count, marker];
}
