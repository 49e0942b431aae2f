// Conflict markers left in a file, found the way Git writes them: "<<<<<<< ours", an optional
// "||||||| base" (diff3 and zdiff3 styles), "=======" and ">>>>>>> theirs", each marker a run
// of seven characters at the start of a line, followed by a space or the line's end ("=======" by
// the line's end only). A `conflict-marker-size` attribute makes the runs longer: a longer run
// counts when it opens a block whose separator and closing runs have its length.

/** One block of markers, by 1-based line numbers; `end` is null when the block never closes. */
export interface MarkerBlock {
  start: number;
  end: number | null;
}

const DEFAULT_SIZE = 7;

type Kind = "<" | "|" | "=" | ">";

interface MarkerLine {
  kind: Kind;
  size: number;
  line: number;
}

interface OpenBlock {
  marker: MarkerLine;
  separated: boolean;
}

/** The marker a line holds, if any (a CR before the line end belongs to the line end). */
function markerOf(text: string, line: number): MarkerLine | null {
  const kind = text[0];
  if (kind !== "<" && kind !== "|" && kind !== "=" && kind !== ">") return null;
  let size = 0;
  while (text[size] === kind) size++;
  if (size < DEFAULT_SIZE) return null;
  const rest = text.slice(size);
  const ends = rest === "" || rest === "\r";
  if (kind === "=" ? !ends : !ends && rest[0] !== " ") return null;
  return { kind, size, line };
}

/**
 * The blocks of conflict markers in `text`, in order. A block runs from its opening line to its
 * closing line; a closing or base marker of the default size outside any block counts as a block
 * of its own line, so a half-removed block is still found. A lone "=======" outside a block is
 * not a marker (headings in some text formats are written that way).
 */
export function findConflictMarkers(text: string): MarkerBlock[] {
  const blocks: MarkerBlock[] = [];
  // The open block: its opening marker and whether its separator came.
  let open: OpenBlock | null = null;
  // A longer run that never closes is taken for text, not for markers.
  const closeUnfinished = (block: OpenBlock | null) => {
    if (block !== null && block.marker.size === DEFAULT_SIZE) blocks.push({ start: block.marker.line, end: null });
  };
  const lines = text.split("\n");
  for (let index = 0; index < lines.length; index++) {
    const marker = markerOf(lines[index], index + 1);
    if (marker === null) continue;
    if (marker.kind === "<") {
      closeUnfinished(open);
      open = { marker, separated: false };
    } else if (open !== null && marker.size === open.marker.size) {
      if (marker.kind === "=") open.separated = true;
      if (marker.kind === ">") {
        if (open.separated || marker.size === DEFAULT_SIZE) blocks.push({ start: open.marker.line, end: marker.line });
        open = null;
      }
    } else if (marker.size === DEFAULT_SIZE && marker.kind !== "=") {
      blocks.push({ start: marker.line, end: marker.line });
    }
  }
  closeUnfinished(open);
  return blocks;
}

/** "línea 4", "líneas 3-9", "desde la línea 12" for one block. */
function blockText(block: MarkerBlock): string {
  if (block.end === null) return `desde la línea ${block.start}`;
  if (block.end === block.start) return `línea ${block.start}`;
  return `líneas ${block.start}-${block.end}`;
}

const SHOWN_BLOCKS = 5;

/** Where the blocks are, for the confirmation: the first few, then how many more. */
export function describeMarkerBlocks(blocks: readonly MarkerBlock[]): string {
  const shown = blocks.slice(0, SHOWN_BLOCKS).map(blockText);
  const more = blocks.length - shown.length;
  if (more > 0) shown.push(more === 1 ? "1 bloque más" : `${more} bloques más`);
  if (shown.length === 1) return shown[0];
  return `${shown.slice(0, -1).join(", ")} y ${shown[shown.length - 1]}`;
}
