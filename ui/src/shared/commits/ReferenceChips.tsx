import { IconCheck, IconCloud, IconDeviceDesktop, IconLink, IconTag } from "@tabler/icons-react";
import { memo, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { usePressOutside } from "../pressOutside";
import { CATEGORY_HEADINGS, REFERENCE_CATEGORIES, groupReferences, referenceHint, type ReferenceEntry } from "./refs";
import { useRevealOnScroll } from "./revealOnScroll";

/** Without a limit, chips are built this many at a time as the list scrolls into view. */
export const CHIPS_PER_STEP = 100;

export function ReferenceChip({ entry }: { entry: ReferenceEntry }) {
  const hint = referenceHint(entry);
  const style = entry.category === "head" ? "head" : entry.category === "remote" ? "remote" : entry.category === "tags" ? "tag" : entry.category === "other" ? "other" : "branch";
  const remoteTitle = entry.remotes.map((remote) => `${remote} (remota)`).join("\n");
  return (
    <span className={`ref-chip is-${style}`} role="img" title={hint} aria-label={hint}>
      {entry.current && <IconCheck size={11} aria-hidden="true" />}
      {entry.category === "tags" && <IconTag size={11} aria-hidden="true" />}
      {entry.category === "other" && <IconLink size={11} aria-hidden="true" />}
      <span className="ref-chip-label">{entry.label}</span>
      {entry.local && (
        <span className="ref-chip-source" title={`${entry.local} (local)`}>
          <IconDeviceDesktop size={10} aria-hidden="true" />
        </span>
      )}
      {entry.remotes.length > 0 && (
        <span className="ref-chip-source" title={remoteTitle}>
          <IconCloud size={10} aria-hidden="true" />
          {entry.remotes.length > 1 && entry.remotes.length}
        </span>
      )}
    </span>
  );
}

export interface ReferenceChipsProps {
  references: readonly string[];
  currentBranch: string;
  remoteNames: readonly string[];
  /** How many chips show before the "+n" trigger; all of them when null (built as they scroll into view). */
  visibleLimit?: number | null;
}

/** Whether two lists of names hold the same names in the same order. */
export function sameNames(left: readonly string[], right: readonly string[]): boolean {
  if (left === right) return true;
  if (left.length !== right.length) return false;
  for (let index = 0; index < left.length; index++) if (left[index] !== right[index]) return false;
  return true;
}

/** Whether the chips of `next` are the chips already drawn for `previous`: the same names, limit and current branch. */
export const sameChips = (previous: ReferenceChipsProps, next: ReferenceChipsProps) =>
  previous.currentBranch === next.currentBranch &&
  previous.visibleLimit === next.visibleLimit &&
  sameNames(previous.references, next.references) &&
  sameNames(previous.remoteNames, next.remoteNames);

/**
 * The references of a commit as chips, the rest behind a "+n" popover. They are drawn again
 * only when the names they show change, not each time the panel or row around them does:
 * a commit that thousands of branches point at would otherwise cost a long frame per render.
 */
export const ReferenceChips = memo(function ReferenceChips({ references, currentBranch, remoteNames, visibleLimit = 3 }: ReferenceChipsProps) {
  const entries = useMemo(() => groupReferences(references, currentBranch, remoteNames), [references, currentBranch, remoteNames]);
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  const [built, marker] = useRevealOnScroll(entries, CHIPS_PER_STEP);

  usePressOutside(box, open, () => setOpen(false));
  useEffect(() => {
    if (!open) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [open]);

  if (entries.length === 0) return <span className="ref-chips is-empty">—</span>;
  const shown = entries.slice(0, visibleLimit ?? built);
  const rest = visibleLimit === null ? 0 : entries.length - shown.length;
  const stop = (event: MouseEvent) => event.stopPropagation();
  const onTriggerKey = (event: KeyboardEvent) => {
    event.stopPropagation();
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      setOpen((value) => !value);
    }
  };

  return (
    <span className="ref-chips" ref={box}>
      {shown.map((entry) => (
        <ReferenceChip key={entry.key} entry={entry} />
      ))}
      {visibleLimit === null && shown.length < entries.length && <span ref={marker} className="ref-chips-more-below" aria-hidden="true" />}
      {rest > 0 && (
        <span
          role="button"
          tabIndex={0}
          className="ref-chip-more"
          aria-label={`Mostrar ${rest} referencias adicionales`}
          aria-expanded={open}
          title={`${rest} referencias adicionales`}
          onClick={(event) => {
            stop(event);
            setOpen((value) => !value);
          }}
          onContextMenu={stop}
          onKeyDown={onTriggerKey}
        >
          +{rest}
        </span>
      )}
      {open && (
        <span className="ref-popover" role="dialog" aria-label="Referencias del commit" onClick={stop} onContextMenu={stop} onKeyDown={(event) => event.stopPropagation()}>
          <strong className="ref-popover-title">Referencias</strong>
          {REFERENCE_CATEGORIES.map((category) => {
            const group = entries.filter((entry) => entry.category === category);
            if (group.length === 0) return null;
            return (
              <span key={category} className="ref-popover-group">
                <span className="ref-popover-heading">{CATEGORY_HEADINGS[category]}</span>
                {group.map((entry) => (
                  <ReferenceChip key={entry.key} entry={entry} />
                ))}
              </span>
            );
          })}
        </span>
      )}
    </span>
  );
}, sameChips);
