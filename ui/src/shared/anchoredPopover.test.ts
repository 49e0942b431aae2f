import { describe, expect, it } from "vitest";
import { placeBeside, scrollToShow } from "./anchoredPopover";

describe("placeBeside", () => {
  // A 500 px high window; the anchor is 30 px high and 200 px wide at x = 40.
  const anchor = (top: number) => ({ left: 40, top, bottom: top + 30, width: 200 });

  it.each([
    // [what, anchor top, wanted height, expected placement]
    ["below, where it fits", 100, 300, { left: 40, width: 200, top: 134, maxHeight: 358 }],
    ["below, as high as the room there, which is the larger side", 150, 400, { left: 40, width: 200, top: 184, maxHeight: 308 }],
    ["above, where there is more room than below", 300, 300, { left: 40, width: 200, bottom: 204, maxHeight: 288 }],
    ["above, as high as the room there", 440, 500, { left: 40, width: 200, bottom: 64, maxHeight: 428 }],
  ] as const)("opens %s", (_, top, wanted, placement) => {
    expect(placeBeside(anchor(top), wanted, 500)).toEqual(placement);
  });

  it("gives no negative height in a window lower than its margins", () => {
    expect(placeBeside({ left: 0, top: 0, bottom: 30, width: 100 }, 200, 20).maxHeight).toBe(0);
  });
});

describe("scrollToShow", () => {
  // A list 100 px high scrolled to 50, rows 20 px high.
  it.each([
    ["a row in sight stays where it is", 60, 50],
    ["a row above comes to the top", 30, 30],
    ["a row below comes to the bottom", 160, 80],
    ["a row cut at the bottom comes whole", 140, 60],
  ] as const)("%s", (_, rowTop, scrollTop) => {
    expect(scrollToShow(50, 100, rowTop, 20)).toBe(scrollTop);
  });
});
