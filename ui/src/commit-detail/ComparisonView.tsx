import { IconX } from "@tabler/icons-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { commitClient, type BranchComparison } from "../shared/backend/clients";
import { shownRevision } from "../shared/commits";
import { keepTabInside } from "../shared/focusTrap";
import { DiffLoading } from "../shared/diff";
import type { ShowMessage } from "../shared/notify";
import { countedWord } from "../shared/plural";
import type { HistoryEntry } from "../shared/repository";
import { ComparisonFiles } from "./ComparisonFiles";

export type { BranchComparison };

export interface ComparisonState {
  open: boolean;
  labels: { left: string; right: string } | null;
  result: BranchComparison | null;
  loading: boolean;
  baseCommit: HistoryEntry | null;
}

const closedState: ComparisonState = { open: false, labels: null, result: null, loading: false, baseCommit: null };

/** The comparison of two branches or two commits, and the commit marked as the base of the next one. */
export function useComparison(repoPath: string | null, showMessage: ShowMessage, clearMessages: () => void) {
  const [state, setState] = useState<ComparisonState>(closedState);
  const stateRef = useRef(state);
  stateRef.current = state;
  const request = useRef(0);

  useEffect(() => {
    request.current += 1;
    setState(closedState);
  }, [repoPath]);

  const run = useCallback(
    async (left: string, right: string, call: () => Promise<BranchComparison>, keepBase: boolean) => {
      const number = ++request.current;
      setState((current) => ({ open: true, labels: { left, right }, result: null, loading: true, baseCommit: keepBase ? current.baseCommit : null }));
      clearMessages();
      try {
        const result = await call();
        if (number === request.current) setState((current) => ({ ...current, result, loading: false }));
      } catch (error) {
        if (number !== request.current) return;
        setState((current) => ({ ...current, open: false, labels: null, loading: false }));
        showMessage(errorMessage(error), "error", undefined, undefined, { record: false });
      }
    },
    [clearMessages, showMessage],
  );

  const compareBranchesInView = useCallback(
    (left: string, right: string) => {
      if (!repoPath || left === right || stateRef.current.loading) return;
      void run(left, right, () => commitClient.compareBranches(repoPath, left, right), true);
    },
    [repoPath, run],
  );

  const compareCommitsInView = useCallback(
    (left: HistoryEntry, right: HistoryEntry) => {
      if (!repoPath || left.hash === right.hash || stateRef.current.loading) return;
      void run(left.shortHash, right.shortHash, () => commitClient.compareCommits(repoPath, left.hash, right.hash), false);
    },
    [repoPath, run],
  );

  const markCommitForComparison = useCallback(
    (entry: HistoryEntry) => {
      if (stateRef.current.baseCommit?.hash === entry.hash) {
        setState((current) => ({ ...current, baseCommit: null }));
        showMessage("Selección de comparación limpiada.", "info");
      } else {
        setState((current) => ({ ...current, baseCommit: entry }));
        showMessage(`Commit ${entry.shortHash} seleccionado. Elige otro commit para compararlo.`, "info");
      }
    },
    [showMessage],
  );

  /** The history menu's comparison item: compare with the marked commit, or mark/unmark this one. */
  const chooseFromHistory = useCallback(
    (entry: HistoryEntry) => {
      const base = stateRef.current.baseCommit;
      if (base && base.hash !== entry.hash) compareCommitsInView(base, entry);
      else markCommitForComparison(entry);
    },
    [compareCommitsInView, markCommitForComparison],
  );

  const closeComparison = useCallback(() => {
    if (stateRef.current.loading) return;
    setState(closedState);
  }, []);

  const clearBase = useCallback(() => setState((current) => ({ ...current, baseCommit: null })), []);

  /** The frame's Escape: the view goes away, even mid-load (its answer is dropped); the marked commit stays. */
  const dismissComparison = useCallback(() => {
    request.current += 1;
    setState((current) => ({ ...closedState, baseCommit: current.baseCommit }));
  }, []);

  return { ...state, compareBranchesInView, compareCommitsInView, markCommitForComparison, chooseFromHistory, closeComparison, dismissComparison, clearBase };
}

export interface ComparisonViewProps {
  labels: { left: string; right: string };
  result: BranchComparison | null;
  loading: boolean;
  onClose: () => void;
  onOpenLink?: (url: string, label: string) => void;
}

/** The modal with the result of a branch or commit comparison. */
export function ComparisonView({ labels, result, loading, onClose, onOpenLink }: ComparisonViewProps) {
  const heading = useRef<HTMLHeadingElement>(null);
  const dialog = useRef<HTMLDivElement>(null);
  // The focus moves into the dialog when it opens; Escape is the frame's (it closes the view).
  useEffect(() => {
    dialog.current?.focus();
  }, []);
  return (
    <div className="comparison-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div
        ref={dialog}
        className="comparison-view"
        role="dialog"
        aria-modal="true"
        aria-labelledby="comparison-heading"
        tabIndex={-1}
        onKeyDown={(event) => keepTabInside(event, dialog.current)}
      >
        <header className="comparison-header">
          <div>
            <span className="comparison-eyebrow">Comparación de referencias</span>
            <h2 id="comparison-heading" ref={heading}>
              {labels.left} <span aria-hidden="true">↔</span> {labels.right}
            </h2>
            <p>Revisa las diferencias sin cambiarte de rama ni modificar el repositorio.</p>
          </div>
          <button type="button" className="comparison-close" aria-label="Cerrar comparación" disabled={loading} onClick={onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="comparison-body">
          {loading ? (
            <DiffLoading />
          ) : !result ? (
            <p className="diff-empty">No se pudo cargar la comparación.</p>
          ) : (
            <>
              <div className="comparison-cards">
                <div className="comparison-card">
                  <span>Solo en {shownRevision(result.leftBranch)}</span>
                  <strong>{result.leftOnlyCommits}</strong>
                  <span>{countedWord(result.leftOnlyCommits, "commit", "commits")}</span>
                </div>
                <div className="comparison-card">
                  <span>Solo en {shownRevision(result.rightBranch)}</span>
                  <strong>{result.rightOnlyCommits}</strong>
                  <span>{countedWord(result.rightOnlyCommits, "commit", "commits")}</span>
                </div>
                <div className="comparison-card">
                  <span>Archivos diferentes</span>
                  <strong>{result.files.length}</strong>
                  <span>{countedWord(result.files.length, "archivo", "archivos")}</span>
                </div>
              </div>
              {result.files.length > 0 ? (
                <ComparisonFiles files={result.files} diff={result.diff} onOpenLink={onOpenLink} />
              ) : (
                <p className="diff-empty">Las referencias no tienen diferencias de contenido.</p>
              )}
            </>
          )}
        </div>
      </div>
    </div>
  );
}
