import { useLayoutEffect, useState, type CSSProperties, type RefObject } from "react";
import { zoomFactor } from "./zoom";

/** Room kept between a popover and the window's edge, and between it and its anchor. */
const MARGIN = 8;
const GAP = 4;
/** The most height a popover takes by default, in the shell's pixels: a search field and about a dozen rows. */
const CAP = 360;

export interface AnchorBox {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

export interface PopoverPlacement {
  left: number;
  width: number;
  /** Set when the popover opens downwards: its top edge. */
  top?: number;
  /** Set when it opens upwards: the distance of its bottom edge from the window's bottom. */
  bottom?: number;
  maxHeight: number;
}

/**
 * Where a popover that would like `wanted` of height goes beside its anchor, in a window
 * `viewHeight` high (all in the same pixels): below the anchor when it fits there or when there
 * is no more room above, above it otherwise; it may be as high as the room on its side.
 */
export function placeBeside(anchor: AnchorBox, wanted: number, viewHeight: number): PopoverPlacement {
  const below = viewHeight - anchor.bottom - GAP - MARGIN;
  const above = anchor.top - GAP - MARGIN;
  const base = { left: anchor.left, width: anchor.width };
  if (wanted <= below || below >= above) return { ...base, top: anchor.bottom + GAP, maxHeight: Math.max(0, below) };
  return { ...base, bottom: viewHeight - anchor.top + GAP, maxHeight: Math.max(0, above) };
}

/**
 * The fixed position of an open popover beside `anchor`, so that no scrolling box around them
 * cuts it: the popover (CSS `position: fixed`, a flex column whose `scroller` child scrolls)
 * keeps the anchor's width, opens downwards or upwards where there is room, and follows the
 * anchor when the window or a box around it scrolls or resizes. `contentKey` changes when the
 * popover's content changes its height. `cap` is the most height it takes, in the shell's pixels.
 */
export function useAnchoredPopover(
  anchor: RefObject<HTMLElement | null>,
  popover: RefObject<HTMLElement | null>,
  open: boolean,
  contentKey: unknown,
  cap: number = CAP,
): CSSProperties | undefined {
  const [style, setStyle] = useState<CSSProperties>();

  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const box = anchor.current?.getBoundingClientRect();
      const element = popover.current;
      if (!box || !element) return;
      // The shell's own pixels: the popover is laid out in them and scaled with the shell.
      const zoom = zoomFactor();
      const scroller = element.querySelector<HTMLElement>("[data-popover-scroller]");
      const natural = element.offsetHeight + (scroller ? scroller.scrollHeight - scroller.clientHeight : 0);
      const at = placeBeside(
        { left: box.left / zoom, top: box.top / zoom, bottom: box.bottom / zoom, width: box.width / zoom },
        Math.min(natural, cap),
        window.innerHeight / zoom,
      );
      setStyle({ left: at.left, width: at.width, top: at.top, bottom: at.bottom, maxHeight: Math.min(at.maxHeight, cap) });
    };
    place();
    const onScroll = (event: Event) => {
      if (!(event.target instanceof Node && popover.current?.contains(event.target))) place();
    };
    window.addEventListener("resize", place);
    document.addEventListener("scroll", onScroll, true);
    return () => {
      window.removeEventListener("resize", place);
      document.removeEventListener("scroll", onScroll, true);
    };
  }, [anchor, popover, open, contentKey, cap]);

  return open ? style : undefined;
}

/** The scroll offset of a list `viewHeight` high that shows a row at `rowTop`, `rowHeight` high, moving as little as it can. */
export function scrollToShow(scrollTop: number, viewHeight: number, rowTop: number, rowHeight: number): number {
  if (rowTop < scrollTop) return rowTop;
  if (rowTop + rowHeight > scrollTop + viewHeight) return rowTop + rowHeight - viewHeight;
  return scrollTop;
}

/** Keeps the open popover's highlighted row (`.is-highlighted`) in its list's sight as the arrows move it. */
export function useHighlightInSight(popover: RefObject<HTMLElement | null>, open: boolean, highlight: unknown): void {
  useLayoutEffect(() => {
    const row = open ? popover.current?.querySelector<HTMLElement>("[data-popover-scroller] > .is-highlighted") : null;
    const list = row?.parentElement;
    if (!row || !list) return;
    // Both are placed in the popover, their offset parent.
    list.scrollTop = scrollToShow(list.scrollTop, list.clientHeight, row.offsetTop - list.offsetTop - list.clientTop, row.offsetHeight);
  }, [popover, open, highlight]);
}
