import { useEffect, useRef, type RefObject } from "react";

/**
 * While `active`, a pointer press anywhere outside `box` calls `onOutside`; the press is seen in
 * the capture phase, before the pressed element reacts to it.
 */
export function usePressOutside(box: RefObject<HTMLElement | null>, active: boolean, onOutside: () => void): void {
  const latest = useRef(onOutside);
  latest.current = onOutside;
  useEffect(() => {
    if (!active) return;
    const onPress = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) latest.current();
    };
    document.addEventListener("pointerdown", onPress, true);
    return () => document.removeEventListener("pointerdown", onPress, true);
  }, [active, box]);
}
