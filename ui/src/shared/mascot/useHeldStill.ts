// Whether a figure's animations hold still: while the page is hidden (a minimised or covered
// window) or the figure lies outside the viewport, nobody sees them move, so they pause where
// they are and go on from there once seen again.

import { useEffect, useState, useSyncExternalStore, type RefObject } from "react";

function subscribeVisibility(changed: () => void): () => void {
  document.addEventListener("visibilitychange", changed);
  return () => document.removeEventListener("visibilitychange", changed);
}

const pageHidden = () => document.visibilityState === "hidden";

export function useHeldStill(figure: RefObject<Element | null>): boolean {
  const hidden = useSyncExternalStore(subscribeVisibility, pageHidden, () => false);
  const [offScreen, setOffScreen] = useState(false);
  useEffect(() => {
    const element = figure.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => {
      const last = entries[entries.length - 1];
      if (last) setOffScreen(!last.isIntersecting);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [figure]);
  return hidden || offScreen;
}
