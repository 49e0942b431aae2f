// Keeps the review's scroll position while the same file and side are shown
// again (after a stage, an unstage or a discard reads its diff anew), even
// when the scrolled element is drawn anew.

import { useCallback, useLayoutEffect, useRef, type UIEvent } from "react";

interface Scrolled {
  place: string;
  /** The first class of the scrolled element, to find it again. */
  className: string;
  top: number;
  left: number;
}

/** `place` names what is shown (null for nothing); `content` changes whenever it is drawn anew. */
export function useKeptScroll(place: string | null, content: unknown) {
  const ref = useRef<HTMLElement>(null);
  const last = useRef<Scrolled | null>(null);

  const onScroll = useCallback(
    (event: UIEvent<HTMLElement>) => {
      const element = event.target;
      if (place === null || !(element instanceof HTMLElement)) return;
      const className = element.classList[0];
      if (!className) return;
      last.current = { place, className, top: element.scrollTop, left: element.scrollLeft };
    },
    [place],
  );

  useLayoutEffect(() => {
    const kept = last.current;
    if (!kept || kept.place !== place || !ref.current) return;
    const element = ref.current.getElementsByClassName(kept.className)[0];
    if (!(element instanceof HTMLElement)) return;
    if (element.scrollTop !== kept.top) element.scrollTop = kept.top;
    if (element.scrollLeft !== kept.left) element.scrollLeft = kept.left;
  }, [place, content]);

  return { ref, onScroll };
}
