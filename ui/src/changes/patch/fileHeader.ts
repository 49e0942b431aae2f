// The file header of a patch that applies only some lines of a hunk.
//
// The header must describe what the target of the patch (the old side when
// applied forward, the new side when applied in reverse) really holds:
// - a part of a new file, applied in reverse to a target that holds the
//   whole file, is a change of that file;
// - a part of a deleted file, applied forward to a target that still holds
//   the file, is a change of that file;
// - a part of a new file applied forward, or of a deleted file applied in
//   reverse, keeps its header: the target has no file, and the patch
//   creates one holding the chosen lines;
// - a part of a moved file, applied in reverse, changes only the content of
//   the new path the target holds: moving the file back is a file action,
//   not part of unstaging or discarding some of its lines. Applied forward,
//   the index holds the old path (and at most an empty intent-to-add entry
//   for the new one), so the patch keeps the move: the chosen lines are
//   staged on the new path, as staging the whole hunk would.
// Names keep Git's quoting, so a name with '"', '\', a TAB or a newline
// reaches `git apply` as itself.

import { fileLine, quoteHeaderName, readHeaderName, withoutPrefix, withPrefix, type HeaderName } from "./gitNames";
import type { PatchDirection } from "./hunks";

const MOVE_LINE = /^(rename from |rename to |copy from |copy to |similarity index |dissimilarity index )/;

function nameOf(lines: string[], marker: "--- " | "+++ "): HeaderName | null {
  const line = lines.find((candidate) => candidate.startsWith(marker));
  const rest = line?.slice(4);
  if (rest === undefined || rest === "/dev/null") return null;
  return readHeaderName(rest);
}

/**
 * The header for a patch of some lines of a hunk; `partial` tells whether
 * some changed line of the hunk was left out.
 */
export function partialFileHeader(fileHeader: string, direction: PatchDirection, partial: boolean): string {
  const lines = fileHeader.split("\n");
  const oldName = nameOf(lines, "--- ");
  const newName = nameOf(lines, "+++ ");
  const octal = (oldName?.octal ?? false) || (newName?.octal ?? false);
  const moved = lines.some((line) => MOVE_LINE.test(line));

  if (moved && direction === "reverse" && newName) {
    const target = withoutPrefix("b/", newName.bytes);
    const from = withPrefix("a/", target);
    const to = withPrefix("b/", target);
    return lines
      .filter((line) => !MOVE_LINE.test(line))
      .map((line) => {
        if (line.startsWith("diff --git ")) return `diff --git ${quoteHeaderName(from, octal)} ${quoteHeaderName(to, octal)}`;
        if (line.startsWith("--- ")) return fileLine("---", from, octal);
        if (line.startsWith("+++ ")) return fileLine("+++", to, octal);
        return line;
      })
      .join("\n");
  }

  if (!partial) return fileHeader;
  // The target holds the whole file: the missing side names it and the header no longer adds or deletes it.
  const asChange = (modeLine: string, marker: "---" | "+++", name: Uint8Array) =>
    lines
      .filter((line) => !line.startsWith(modeLine))
      .map((line) => (line === `${marker} /dev/null` ? fileLine(marker, name, octal) : line))
      .join("\n");
  if (oldName === null && newName && direction === "reverse") {
    return asChange("new file mode ", "---", withPrefix("a/", withoutPrefix("b/", newName.bytes)));
  }
  if (newName === null && oldName && direction === "forward") {
    return asChange("deleted file mode ", "+++", withPrefix("b/", withoutPrefix("a/", oldName.bytes)));
  }
  return fileHeader;
}
