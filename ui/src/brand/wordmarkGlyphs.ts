// "Tarnwick" drawn as filled outlines on a 150-unit cap height with the
// baseline at y 0, so the brand never depends on a font being installed.
// Every contour runs clockwise; counters run the other way and stay open
// under the nonzero fill rule.

export const WORDMARK_GLYPHS: readonly string[] = [
  // T
  "M0 -150 104 -150 104 -120 0 -120ZM37 -150 67 -150 67 0 37 0Z",
  // a
  "M120 -55A55 55 0 1 1 230 -55A55 55 0 1 1 120 -55ZM150 -55A25 25 0 1 0 200 -55A25 25 0 1 0 150 -55ZM200 -110 230 -110 230 0 200 0Z",
  // r
  "M246 -110 276 -110 276 0 246 0ZM246 -55A55 55 0 0 1 332.5 -100.1L315.3 -75.5A25 25 0 0 0 276 -55Z",
  // n
  "M350 -110 380 -110 380 0 350 0ZM350 -55A55 55 0 0 1 460 -55L430 -55A25 25 0 0 0 380 -55ZM430 -55 460 -55 460 0 430 0Z",
  // w
  "M476 -110 510 -110 540 0 506 0ZM536 -110 570 -110 540 0 506 0ZM536 -110 570 -110 600 0 566 0ZM596 -110 630 -110 600 0 566 0Z",
  // i
  "M646 -110 676 -110 676 0 646 0ZM643 -144A18 18 0 1 1 679 -144A18 18 0 1 1 643 -144Z",
  // c
  "M787.9 -18.2A55 55 0 1 1 787.9 -91.8L765.6 -71.7A25 25 0 1 0 765.6 -38.3Z",
  // k
  "M806 -150 836 -150 836 0 806 0ZM881 -110 919 -110 851 -28 813 -28ZM846 -64 882 -64 920 0 884 0Z",
];

/** Width of the outlined name in glyph units. */
export const WORDMARK_WIDTH = 921;
