import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { diffClient, type FileDiff } from "../shared/backend/clients";
import type { ShowMessage } from "../shared/notify";
import type { StatusEntry } from "../shared/repository";
import { DiffViewer, type LineSelection } from "./DiffViewer";

export type { FileDiff };
import type { DiffContents, HunkBlock } from "./parse";

export type LocalPart = "staged" | "unstaged";

/** Why a part's hunks and lines cannot be staged, unstaged or discarded on their own, or null. */
export const NOT_UTF8_REFUSAL =
  "Este archivo no está codificado en UTF-8; prepáralo o descártalo entero. Los caracteres que no se pueden mostrar aparecen como «\uFFFD».";

/**
 * Whether a part's diff came from a file that is not UTF-8: its text holds replacement
 * characters that neither side's own text holds (a UTF-8 file may contain U+FFFD itself).
 */
export function isNotUtf8(diff: string, contents: DiffContents): boolean {
  if (!diff.includes("\uFFFD")) return false;
  return ![contents.before, contents.after].some((text) => typeof text === "string" && text.includes("\uFFFD"));
}

const partExists = (diff: string, contents: DiffContents) => diff.trim() !== "" || contents.before !== contents.after;

/** Which part of a local change is shown when `requested` was asked for. */
export function shownPart(diff: FileDiff, requested: LocalPart): LocalPart {
  const staged = partExists(diff.staged, diff.stagedContents);
  const unstaged = partExists(diff.unstaged, diff.unstagedContents);
  if (requested === "staged" && staged) return "staged";
  if (unstaged) return "unstaged";
  if (staged) return "staged";
  return "unstaged";
}

export interface LocalDiffViewerProps {
  diff: FileDiff;
  repoPath: string;
  view: LocalPart;
  onViewChange?: (view: LocalPart) => void;
  onHunkAction?: (block: HunkBlock, part: LocalPart, lines?: ReadonlySet<number>) => void;
  onHunkDiscard?: (block: HunkBlock, lines?: ReadonlySet<number>) => void;
  onOpenLink?: (url: string, label: string) => void;
  isHunkActionBusy?: boolean;
}

/** One file of a working tree: its staged or unstaged part, with hunk and line actions. */
export function LocalDiffViewer({ diff, repoPath, view, onViewChange, onHunkAction, onHunkDiscard, onOpenLink, isHunkActionBusy }: LocalDiffViewerProps) {
  const part = shownPart(diff, view);
  const both = partExists(diff.staged, diff.stagedContents) && partExists(diff.unstaged, diff.unstagedContents);
  const rawDiff = part === "staged" ? diff.staged : diff.unstaged;
  const contents = part === "staged" ? diff.stagedContents : diff.unstagedContents;
  const refusal = isNotUtf8(rawDiff, contents) ? NOT_UTF8_REFUSAL : null;
  const [selection, setSelection] = useState<LineSelection | null>(null);

  useEffect(() => setSelection(null), [part, rawDiff]);

  const toggle = useCallback((hunkId: string, lineIndex: number) => {
    setSelection((current) => {
      const lines = new Set(current?.hunkId === hunkId ? current.lineIndexes : []);
      if (lines.has(lineIndex)) lines.delete(lineIndex);
      else lines.add(lineIndex);
      return { hunkId, lineIndexes: lines };
    });
  }, []);

  return (
    <div className="local-diff-viewer">
      {both && (
        <div className="local-diff-tabs" role="tablist" aria-label="Parte del cambio local">
          <button type="button" role="tab" aria-selected={part === "staged"} onClick={() => onViewChange?.("staged")}>
            Preparado
          </button>
          <button type="button" role="tab" aria-selected={part === "unstaged"} onClick={() => onViewChange?.("unstaged")}>
            Sin preparar
          </button>
        </div>
      )}
      <DiffViewer
        rawDiff={rawDiff}
        filePath={diff.path}
        contents={contents}
        previewRequest={{ repoPath, filePath: diff.path, oldPath: diff.oldPath, source: part, commitHash: null, parentHash: null }}
        onOpenLink={onOpenLink}
        emptyMessage="Este archivo no tiene un diff textual disponible todavía."
        onHunkAction={onHunkAction ? (block, lines) => onHunkAction(block, part, lines) : undefined}
        onHunkDiscard={onHunkDiscard && part === "unstaged" ? onHunkDiscard : undefined}
        onLineSelectionChange={toggle}
        selectedLineSelection={selection}
        hunkActionLabel={part === "staged" ? "Quitar hunk" : "Preparar hunk"}
        selectedLinesActionLabel={part === "staged" ? "Quitar líneas" : "Preparar líneas"}
        hunkDiscardLabel="Descartar hunk"
        selectedLinesDiscardLabel="Descartar líneas"
        hunkActionBusy={isHunkActionBusy}
        hunkActionsRefusal={refusal}
      />
    </div>
  );
}

export interface LocalFileDiffState {
  file: StatusEntry | null;
  repoPath: string | null;
  part: LocalPart;
  diff: FileDiff | null;
  loading: boolean;
}

/** Loads one working-tree file's change; only the newest request's answer is kept. */
export function useLocalFileDiff(defaultRepoPath: string | null, showMessage: ShowMessage) {
  const [state, setState] = useState<LocalFileDiffState>({ file: null, repoPath: null, part: "unstaged", diff: null, loading: false });
  const request = useRef(0);

  const openLocalFileDiff = useCallback(
    async (file: StatusEntry, repoPath?: string, part?: LocalPart) => {
      // A new request outdates any pending answer, even when this one cannot start.
      const number = ++request.current;
      const root = repoPath ?? defaultRepoPath;
      if (!root) return;
      setState({ file, repoPath: root, part: part ?? "unstaged", diff: null, loading: true });
      try {
        const diff = await diffClient.fileDiff(root, file.path, file.oldPath);
        if (number !== request.current) return;
        setState((current) => ({ ...current, diff, part: !part && diff.staged.trim() !== "" ? "staged" : current.part }));
      } catch (error) {
        if (number !== request.current) return;
        showMessage(errorMessage(error), "error", undefined, undefined, { record: false });
      } finally {
        if (number === request.current) setState((current) => ({ ...current, loading: false }));
      }
    },
    [defaultRepoPath, showMessage],
  );

  /** Forgets the loaded change and drops any pending answer. */
  const closeLocalFileDiff = useCallback(() => {
    request.current += 1;
    setState({ file: null, repoPath: null, part: "unstaged", diff: null, loading: false });
  }, []);

  const setPart = useCallback((part: LocalPart) => setState((current) => ({ ...current, part })), []);

  return { ...state, openLocalFileDiff, closeLocalFileDiff, setPart };
}
