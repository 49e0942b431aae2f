import { describe, expect, it } from "vitest";
import { boxChanged, cardPlace, scrimPath, spotlightBox, type CardSize } from "./spotlight";

/** A card of one size only: no narrower or wider one fits anywhere. */
const sized = (width: number, height: number): CardSize => ({ width, heightAt: (at) => (at === width ? height : Infinity) });

/** A card whose text wraps: as much area at every width, 410 × 200 at its own. */
const wrapping = (area = 410 * 200): CardSize => ({ width: 410, heightAt: (at) => Math.ceil(area / at) });

describe("spotlight", () => {
  it.each([
    ["grows 7 px on every side", { left: 100, top: 100, width: 50, height: 20 }, { left: 93, top: 93, width: 64, height: 34 }],
    ["stays 8 px inside the top left", { left: 2, top: 0, width: 50, height: 20 }, { left: 8, top: 8, width: 64, height: 34 }],
    ["ends 8 px before the right and bottom", { left: 950, top: 770, width: 50, height: 30 }, { left: 928, top: 748, width: 64, height: 44 }],
    ["is never larger than the window less 16", { left: -50, top: -50, width: 2000, height: 2000 }, { left: 8, top: 8, width: 984, height: 784 }],
  ])("%s", (_name, target, expected) => {
    expect(spotlightBox(target, 1000, 800)).toEqual(expected);
  });

  it("ignores changes under half a pixel", () => {
    const box = { left: 1, top: 1, width: 10, height: 10 };
    expect(boxChanged(box, { ...box, left: 1.4 })).toBe(false);
    expect(boxChanged(box, { ...box, width: 10.5 })).toBe(true);
    expect(boxChanged(null, box)).toBe(true);
    expect(boxChanged(null, null)).toBe(false);
  });

  it.each([
    ["below the spotlight", { left: 400, top: 100, width: 200, height: 40 }, { left: 295, top: 156 }],
    ["above when it does not fit below", { left: 400, top: 600, width: 200, height: 100 }, { left: 295, top: 384 }],
    ["kept 16 px from the edge", { left: 0, top: 100, width: 40, height: 40 }, { left: 16, top: 156 }],
    // A tall box on the right (the commit box): the card goes to its left, not over it.
    ["beside a box too tall for it above and below", { left: 560, top: 200, width: 420, height: 560 }, { left: 134, top: 380 }],
    ["beside, to the right, when the left has no room", { left: 20, top: 200, width: 420, height: 560 }, { left: 456, top: 380 }],
    // A view as large as the window (the history, the changes): at the window's lower edge, the
    // view's start in sight, where the card covers the least of the view, never its middle.
    ["over the lower end of a box with no room on any side, at the edge where it covers least of it", { left: 200, top: 100, width: 780, height: 680 }, { left: 16, top: 584 }],
    ["over a view with the window's right part beside it, at the right edge", { left: 100, top: 100, width: 500, height: 680 }, { left: 574, top: 584 }],
    ["centred without a spotlight", null, { left: 295, top: 300 }],
  ])("places the card %s", (_name, spot, expected) => {
    expect(cardPlace(spot, sized(410, 200), 1000, 800)).toEqual({ ...expected, width: 410 });
  });

  it.each([
    // [what the step names, where it is, the card's place]
    ["nothing", [], { left: 16, top: 584 }],
    ["a list's header in the lower left", [{ left: 200, top: 600, width: 100, height: 40 }], { left: 574, top: 584 }],
    ["parts under every place: the card covers the least of them", [{ left: 200, top: 600, width: 100, height: 40 }, { left: 700, top: 600, width: 200, height: 40 }, { left: 400, top: 600, width: 20, height: 20 }], { left: 385, top: 584 }],
  ])("leaves in sight what the step's text names over a view with no room on any side: %s", (_name, keep, expected) => {
    expect(cardPlace({ left: 200, top: 100, width: 780, height: 680 }, sized(410, 200), 1000, 800, keep)).toEqual({ ...expected, width: 410 });
  });

  // A window of 731 × 500 (1024 × 700 at 140 %), a card that grows as it narrows.
  it.each([
    // The history view in the middle, the right sidebar's 223 pixels beside it: a narrower card
    // there, over none of the view.
    ["beside a view, narrower, where its own width does not fit", { left: 201, top: 103, width: 307, height: 374 }, { left: 524, top: 64, width: 180 }, 410 * 184],
    // The home view's choices across the window, room above them for a card as wide as the window.
    // The home view's choices across the window, under a heading: the setup step's card, with
    // its three choices, is too tall for the room above them at its own width.
    ["above a row as wide as the window, as wide as the window", { left: 29, top: 243, width: 673, height: 125 }, { left: 16, top: 53, width: 699 }, 410 * 296],
  ])("places a card whose text wraps %s", (_name, spot, expected, area) => {
    expect(cardPlace(spot, wrapping(area), 731, 500)).toEqual(expected);
  });

  it("over a view with no room beside it, takes the width that covers the least of it and none of what the step names", () => {
    // The changes view from the left sidebar to the window's edge; its list's header just right
    // of the sidebar: a card 180 pixels wide at the lower left covers a sliver of the view only.
    const spot = { left: 186, top: 103, width: 537, height: 374 };
    const header = { left: 214, top: 164, width: 297, height: 29 };
    const place = cardPlace(spot, wrapping(410 * 184), 731, 500, [header]);
    expect(place).toEqual({ left: 16, top: 64, width: 180 });
  });

  it("cuts a hole with rounded corners no larger than half the hole", () => {
    expect(scrimPath(null, 100, 50)).toBe("M0 0H100V50H0Z");
    const path = scrimPath({ left: 10, top: 10, width: 12, height: 40 }, 100, 100);
    expect(path).toContain("A6 6 0 0 1");
  });
});
