// Inside a block of the rendered Markdown that mixes removed and added lines
// (a paragraph that was edited), Markdown would run the old and the new lines
// together into one text. This rehype step sets each line's text apart: a
// removed line is struck through and ends with a line break, an added line is
// marked as added, so the old wording reads apart from the new one.

import type { Element, ElementContent, Root, RootContent, Text } from "hast";
import { blockMark, type LineMark } from "./markdown";

const BLOCKS = new Set(["h1", "h2", "h3", "h4", "h5", "h6", "p", "li", "pre", "tr"]);

type Parent = Root | Element;

function lineRange(node: { position?: { start: { line: number }; end: { line: number } } }): [number, number] | null {
  const position = node.position;
  return position ? [position.start.line, position.end.line] : null;
}

/** The text of one source line, wrapped by its mark. */
function markedPiece(text: string, mark: LineMark, breakAfter: boolean): ElementContent[] {
  if (mark === "context") return [{ type: "text", value: text }];
  const tagName = mark === "removed" ? "del" : "ins";
  const piece: Element = {
    type: "element",
    tagName,
    properties: { className: [mark === "removed" ? "md-line-removed" : "md-line-added"] },
    children: [{ type: "text", value: text }],
  };
  return breakAfter ? [piece, { type: "element", tagName: "br", properties: {}, children: [] }] : [piece];
}

/** A text node split at its line ends, each line's text wrapped by its mark. */
function splitText(node: Text, marks: readonly LineMark[], preformatted: boolean, codeStart: number | null): ElementContent[] {
  const range = lineRange(node) ?? (codeStart !== null ? [codeStart, codeStart] : null);
  if (!range) return [node];
  const lines = node.value.split("\n");
  const out: ElementContent[] = [];
  lines.forEach((text, index) => {
    const mark = marks[range[0] + index - 1] ?? "context";
    const last = index === lines.length - 1;
    const next = marks[range[0] + index] ?? "context";
    // In flowing text a removed line is followed by a break when the next line is not removed too.
    const breakAfter = !preformatted && !last && mark === "removed" && next !== "removed";
    if (text !== "") out.push(...markedPiece(text, mark, breakAfter));
    else if (breakAfter) out.push({ type: "element", tagName: "br", properties: {}, children: [] });
    if (!last) out.push({ type: "text", value: "\n" });
  });
  return out;
}

interface Walk {
  marks: readonly LineMark[];
  /** The lines of the merged document, line 1 first. */
  source: readonly string[];
}

/** The first line of a code block's text: after the opening fence, if it has one. */
function codeStartOf(walk: Walk, pre: Element): number | null {
  const range = lineRange(pre);
  if (!range) return null;
  return /^ {0,3}(```|~~~)/.test(walk.source[range[0] - 1] ?? "") ? range[0] + 1 : range[0];
}

function visit(parent: Parent, walk: Walk, mixed: boolean, codeStart: number | null) {
  const { marks } = walk;
  const children: RootContent[] = [];
  for (const child of parent.children) {
    if (child.type === "element") {
      let inMixed = mixed;
      if (BLOCKS.has(child.tagName)) {
        const range = lineRange(child);
        inMixed = range !== null && blockMark(marks, range[0], range[1]) === "changed";
      }
      visit(child, walk, inMixed, child.tagName === "pre" ? codeStartOf(walk, child) : codeStart);
      children.push(child);
    } else if (child.type === "text" && mixed) {
      children.push(...splitText(child, marks, codeStart !== null, codeStart));
    } else {
      children.push(child);
    }
  }
  parent.children = children as typeof parent.children;
}

/** The rehype step for the merged document `text` whose lines carry `marks` (line 1 first). */
export function rehypeChangedLines(text: string, marks: readonly LineMark[]) {
  const walk: Walk = { marks, source: text.split("\n") };
  return () => (tree: Root) => {
    visit(tree, walk, false, null);
  };
}
