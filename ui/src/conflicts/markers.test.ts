import { describe, expect, it } from "vitest";
import { describeMarkerBlocks, findConflictMarkers } from "./markers";

describe("findConflictMarkers", () => {
  it.each([
    { name: "a merge block", text: "a\n<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> topic\nb\n", blocks: [{ start: 2, end: 6 }] },
    {
      name: "a diff3 block and a second block",
      text: "<<<<<<< HEAD\nx\n||||||| base\ny\n=======\nz\n>>>>>>> topic\nok\n<<<<<<< HEAD\n=======\n>>>>>>> topic\n",
      blocks: [
        { start: 1, end: 7 },
        { start: 9, end: 11 },
      ],
    },
    { name: "CRLF line ends", text: "<<<<<<< HEAD\r\nx\r\n=======\r\ny\r\n>>>>>>> b\r\n", blocks: [{ start: 1, end: 5 }] },
    { name: "markers without labels", text: "<<<<<<<\n=======\n>>>>>>>", blocks: [{ start: 1, end: 3 }] },
    { name: "a larger conflict-marker-size", text: "<<<<<<<<<< HEAD\nx\n==========\ny\n>>>>>>>>>> b\n", blocks: [{ start: 1, end: 5 }] },
    { name: "a block that never closes", text: "one\n<<<<<<< HEAD\nx\n=======\ny\n", blocks: [{ start: 2, end: null }] },
    { name: "a closing marker left alone", text: "x\n=======\ny\n>>>>>>> topic\n", blocks: [{ start: 4, end: 4 }] },
    { name: "a resolved file", text: "ours\ntheirs\n", blocks: [] },
    { name: "a heading underlined with seven =", text: "Title\n=======\n\ntext\n", blocks: [] },
    { name: "runs inside a line or too short", text: "x <<<<<<< y\n<<<<<< six\n<<<<<<<x\n>>>>>>>>> nine\n=======x\n", blocks: [] },
    { name: "a longer run that is not a block", text: "<<<<<<<<<<<< arrows\nplain\n", blocks: [] },
  ])("$name", ({ text, blocks }) => {
    expect(findConflictMarkers(text)).toEqual(blocks);
  });
});

describe("describeMarkerBlocks", () => {
  it.each([
    { blocks: [{ start: 3, end: 9 }], text: "líneas 3-9" },
    { blocks: [{ start: 4, end: 4 }], text: "línea 4" },
    {
      blocks: [
        { start: 1, end: 5 },
        { start: 8, end: null },
      ],
      text: "líneas 1-5 y desde la línea 8",
    },
    {
      blocks: Array.from({ length: 7 }, (_, index) => ({ start: index * 10 + 1, end: index * 10 + 5 })),
      text: "líneas 1-5, líneas 11-15, líneas 21-25, líneas 31-35, líneas 41-45 y 2 bloques más",
    },
  ])("$text", ({ blocks, text }) => {
    expect(describeMarkerBlocks(blocks)).toBe(text);
  });
});
