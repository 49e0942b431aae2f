export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const GROW = 7;
const MARGIN = 8;
const CARD_GAP = 16;

/** The lit box around a target: 7 pixels larger on every side and kept 8 pixels inside the window. */
export function spotlightBox(target: Box, viewWidth: number, viewHeight: number): Box {
  const width = Math.max(0, Math.min(target.width + GROW * 2, viewWidth - MARGIN * 2));
  const height = Math.max(0, Math.min(target.height + GROW * 2, viewHeight - MARGIN * 2));
  const left = Math.min(Math.max(target.left - GROW, MARGIN), viewWidth - MARGIN - width);
  const top = Math.min(Math.max(target.top - GROW, MARGIN), viewHeight - MARGIN - height);
  return { left, top, width, height };
}

/** Whether two boxes differ by half a pixel or more on any edge. */
export function boxChanged(a: Box | null, b: Box | null): boolean {
  if (!a || !b) return a !== b;
  return (["left", "top", "width", "height"] as const).some((key) => Math.abs(a[key] - b[key]) >= 0.5);
}

/** The area two boxes share. */
function shared(a: Box, b: Box): number {
  const width = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
  const height = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
  return Math.max(0, width) * Math.max(0, height);
}

/**
 * The card's place: under the spotlight, above it when it does not fit, beside it (left, then
 * right) when it fits neither, centred without one. Only a spotlight that leaves room nowhere
 * (a view as large as the window) gets the card over it: at the window's lower edge, so that the
 * view's start stays in sight, centred on it or at the window's left or right edge, wherever the
 * card covers none of `keep` (what the step's text names) and the least of the view.
 */
export function cardPlace(
  spot: Box | null,
  card: { width: number; height: number },
  viewWidth: number,
  viewHeight: number,
  keep: readonly Box[] = [],
): { left: number; top: number } {
  const clampLeft = (left: number) => Math.max(CARD_GAP, Math.min(left, viewWidth - CARD_GAP - card.width));
  if (!spot) return { left: clampLeft((viewWidth - card.width) / 2), top: Math.max(CARD_GAP, (viewHeight - card.height) / 2) };
  const left = clampLeft(spot.left + spot.width / 2 - card.width / 2);
  const below = spot.top + spot.height + CARD_GAP;
  if (below + card.height <= viewHeight - CARD_GAP) return { left, top: below };
  const above = spot.top - CARD_GAP - card.height;
  if (above >= CARD_GAP) return { left, top: above };
  const top = Math.max(CARD_GAP, Math.min(spot.top + spot.height / 2 - card.height / 2, viewHeight - CARD_GAP - card.height));
  const before = spot.left - CARD_GAP - card.width;
  if (before >= CARD_GAP) return { left: before, top };
  const after = spot.left + spot.width + CARD_GAP;
  if (after + card.width <= viewWidth - CARD_GAP) return { left: after, top };
  // No side has room: over the lower end, where a list or a form ends.
  const lower = Math.max(CARD_GAP, viewHeight - CARD_GAP - card.height);
  const places = [left, CARD_GAP, viewWidth - CARD_GAP - card.width].map((at) => ({ left: clampLeft(at), top: lower }));
  const cost = (place: { left: number; top: number }) => {
    const box = { ...place, width: card.width, height: card.height };
    return [keep.reduce((sum, part) => sum + shared(box, part), 0), shared(box, spot)];
  };
  return places.reduce((best, place) => {
    const [keepBest, spotBest] = cost(best);
    const [keepHere, spotHere] = cost(place);
    return keepHere < keepBest || (keepHere === keepBest && spotHere < spotBest) ? place : best;
  });
}

/** The scrim's outline: the whole window with a hole whose corners are arcs of radius 10 at most. */
export function scrimPath(spot: Box | null, viewWidth: number, viewHeight: number): string {
  const outer = `M0 0H${viewWidth}V${viewHeight}H0Z`;
  if (!spot) return outer;
  const r = Math.min(10, spot.width / 2, spot.height / 2);
  const { left: x, top: y, width: w, height: h } = spot;
  return (
    `${outer}M${x + r} ${y}H${x + w - r}A${r} ${r} 0 0 1 ${x + w} ${y + r}V${y + h - r}A${r} ${r} 0 0 1 ${x + w - r} ${y + h}` +
    `H${x + r}A${r} ${r} 0 0 1 ${x} ${y + h - r}V${y + r}A${r} ${r} 0 0 1 ${x + r} ${y}Z`
  );
}
