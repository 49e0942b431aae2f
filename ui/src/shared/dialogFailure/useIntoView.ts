import { useEffect, useRef, type RefObject } from "react";

/**
 * A ref whose element is brought into the sight of the boxes that scroll it each time `key`
 * becomes a new value that is neither null nor undefined: a failure a dialog shows below the
 * part of its form the user is looking at, or a new one in the same place.
 */
export function useIntoView<T extends HTMLElement>(key: unknown): RefObject<T | null> {
  const element = useRef<T>(null);
  useEffect(() => {
    if (key === null || key === undefined) return;
    element.current?.scrollIntoView?.({ block: "nearest" });
  }, [key]);
  return element;
}
