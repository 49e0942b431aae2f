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

/** The card: its own width, and its height at any width (Infinity where it cannot be that wide). */
export interface CardSize {
  width: number;
  heightAt: (width: number) => number;
}

/** Where the card goes, and how wide it is there. */
export interface CardPlace {
  left: number;
  top: number;
  width: number;
}

/** The narrower widths the card may take beside a spotlight or over its lower end, widest first. */
export const NARROWER_WIDTHS = [360, 320, 280, 240, 220, 200, 180] as const;

/**
 * The card's place: under the spotlight, above it when it does not fit, beside it (left, then
 * right) when it fits neither, as narrow as the room there asks (down to 180 pixels), and as
 * wide as the window under or above it when only that fits; centred without a spotlight. Only a
 * spotlight that leaves room nowhere (a view as large as the window) gets the card over it: at
 * the window's lower edge, so that the view's start stays in sight, centred on it or at the
 * window's left or right edge, at the width where the card covers none of `keep` (what the
 * step's text names) and the least of the view.
 */
export function cardPlace(spot: Box | null, card: CardSize, viewWidth: number, viewHeight: number, keep: readonly Box[] = []): CardPlace {
  const own = card.width;
  const clampLeft = (left: number, width: number) => Math.max(CARD_GAP, Math.min(left, viewWidth - CARD_GAP - width));
  const fits = (height: number) => height <= viewHeight - 2 * CARD_GAP;
  const ownHeight = card.heightAt(own);
  if (!spot) return { left: clampLeft((viewWidth - own) / 2, own), top: Math.max(CARD_GAP, (viewHeight - ownHeight) / 2), width: own };
  const centred = (width: number) => clampLeft(spot.left + spot.width / 2 - width / 2, width);
  const under = (width: number, height: number): CardPlace | null => {
    const below = spot.top + spot.height + CARD_GAP;
    if (below + height <= viewHeight - CARD_GAP) return { left: centred(width), top: below, width };
    const above = spot.top - CARD_GAP - height;
    if (above >= CARD_GAP) return { left: centred(width), top: above, width };
    return null;
  };
  const atOwnWidth = under(own, ownHeight);
  if (atOwnWidth) return atOwnWidth;
  const widths = [own, ...NARROWER_WIDTHS.filter((width) => width < own)];
  const rooms = [spot.left - 2 * CARD_GAP, viewWidth - spot.left - spot.width - 2 * CARD_GAP];
  for (const [side, room] of rooms.entries()) {
    for (const width of widths.filter((candidate) => candidate <= room)) {
      const height = card.heightAt(width);
      if (!fits(height)) continue;
      const top = Math.max(CARD_GAP, Math.min(spot.top + spot.height / 2 - height / 2, viewHeight - CARD_GAP - height));
      return { left: side === 0 ? spot.left - CARD_GAP - width : spot.left + spot.width + CARD_GAP, top, width };
    }
  }
  const widest = viewWidth - 2 * CARD_GAP;
  if (widest > own) {
    const wide = under(widest, card.heightAt(widest));
    if (wide) return wide;
  }
  // No side has room: over the lower end, where a list or a form ends.
  const places = widths.flatMap((width) => {
    const height = card.heightAt(width);
    if (!fits(height)) return [];
    const top = viewHeight - CARD_GAP - height;
    return [centred(width), CARD_GAP, viewWidth - CARD_GAP - width].map((left) => ({ left: clampLeft(left, width), top, width, height }));
  });
  if (places.length === 0) return { left: centred(own), top: Math.max(CARD_GAP, viewHeight - CARD_GAP - ownHeight), width: own };
  const cost = (place: (typeof places)[number]) => {
    const box = { left: place.left, top: place.top, width: place.width, height: place.height };
    return [keep.reduce((sum, part) => sum + shared(box, part), 0), shared(box, spot)];
  };
  const best = places.reduce((chosen, place) => {
    const [keepChosen, spotChosen] = cost(chosen);
    const [keepHere, spotHere] = cost(place);
    return keepHere < keepChosen || (keepHere === keepChosen && spotHere < spotChosen) ? place : chosen;
  });
  return { left: best.left, top: best.top, width: best.width };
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
