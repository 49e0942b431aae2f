// The state behind the commit detail: the loaded detail, the message edit and
// the open commit file diff. The host keeps it, so that it outlives the panel
// (which unmounts while the right sidebar is collapsed or another view shows)
// and the diff window (which stays open across views).

import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { commitClient, type ChangedFile, type CommitDetail, type CommitFileDiff } from "../shared/backend/clients";
import type { CommitSelection } from "../shared/commits";
import type { ShowMessage } from "../shared/notify";

/** The commit whose file diff is open, as it was when the diff opened. */
export type DiffCommit = Pick<CommitDetail, "hash" | "shortHash" | "subject" | "parents">;

export interface CommitDiffState {
  commit: DiffCommit;
  file: ChangedFile;
  parent: string | null;
  answer: CommitFileDiff | null;
  loading: boolean;
}

export interface MessageEdit {
  hash: string;
  text: string;
}

export interface CommitDetailState {
  repoPath: string | null;
  detail: CommitDetail | null;
  loading: boolean;
  /** The open message edit, for one commit only. */
  edit: MessageEdit | null;
  setEdit: (edit: MessageEdit | null) => void;
  commitDiff: CommitDiffState | null;
  openCommitFileDiff: (file: ChangedFile, parent: string | null) => void;
  closeCommitDiff: () => void;
}

/** A finished load of the detail: the detail, or null when it failed. */
interface DetailAnswer {
  repoPath: string;
  selection: CommitSelection;
  detail: CommitDetail | null;
}

export interface CommitDetailStateInput {
  repoPath: string | null;
  /** A new object for every selection, so that choosing the same commit again reloads it. */
  selection: CommitSelection;
  showMessage: ShowMessage;
  clearMessages: () => void;
  /** A working-tree diff shown elsewhere is dropped when a commit diff opens. */
  onCommitDiffOpen?: () => void;
}

export function useCommitDetailState(input: CommitDetailStateInput): CommitDetailState {
  const { repoPath, selection, showMessage } = input;
  const selectedHash = selection?.kind === "commit" ? selection.hash : null;
  // The answer, with the repository and the selection it answers: a render for a newer selection
  // (its first included, before any effect ran) shows it loading, never the failure text.
  const [answer, setAnswer] = useState<DetailAnswer | null>(null);
  const selected = Boolean(repoPath) && selection?.kind === "commit";
  const answered = answer !== null && answer.repoPath === repoPath && answer.selection === selection;
  const loading = selected && !answered;
  const detail = selected && answered ? answer.detail : null;
  const [edit, setEdit] = useState<MessageEdit | null>(null);
  const [commitDiff, setCommitDiff] = useState<CommitDiffState | null>(null);
  const detailRequest = useRef(0);
  const diffRequest = useRef(0);
  const latest = useRef({ detail, commitDiff, clearMessages: input.clearMessages, onCommitDiffOpen: input.onCommitDiffOpen });
  latest.current = { detail, commitDiff, clearMessages: input.clearMessages, onCommitDiffOpen: input.onCommitDiffOpen };

  // Every change of the inputs starts a new request number; an answer is
  // used only while its number is still the latest.
  useEffect(() => {
    const number = ++detailRequest.current;
    if (!repoPath || selection?.kind !== "commit") {
      setAnswer(null);
      return;
    }
    commitClient.detail(repoPath, selection.hash).then(
      (value) => {
        if (number !== detailRequest.current) return;
        setAnswer({ repoPath, selection, detail: value });
      },
      (error) => {
        if (number !== detailRequest.current) return;
        showMessage(errorMessage(error), "error", undefined, undefined, { record: false });
        setAnswer({ repoPath, selection, detail: null });
      },
    );
    return () => {
      detailRequest.current += 1;
    };
  }, [repoPath, selection, showMessage]);

  // Another commit selected (or none): the edit form closes and its text empties.
  useEffect(() => {
    setEdit(null);
  }, [selectedHash]);

  // A commit diff belongs to its repository.
  useEffect(() => {
    diffRequest.current += 1;
    setCommitDiff(null);
  }, [repoPath]);

  const openCommitFileDiff = useCallback(
    (file: ChangedFile, parent: string | null) => {
      if (!repoPath || !selectedHash) return;
      const { detail: shown, commitDiff: open } = latest.current;
      const commit = shown?.hash === selectedHash ? shown : open?.commit.hash === selectedHash ? open.commit : null;
      if (!commit) return;
      const number = ++diffRequest.current;
      latest.current.onCommitDiffOpen?.();
      setCommitDiff({
        commit: { hash: commit.hash, shortHash: commit.shortHash, subject: commit.subject, parents: commit.parents },
        file,
        parent,
        answer: null,
        loading: true,
      });
      latest.current.clearMessages();
      commitClient.fileDiff(repoPath, selectedHash, file.path, parent, file.oldPath).then(
        (value) => {
          if (number === diffRequest.current) setCommitDiff((current) => current && { ...current, answer: value, loading: false });
        },
        (error) => {
          if (number !== diffRequest.current) return;
          showMessage(errorMessage(error), "error", undefined, undefined, { record: false });
          setCommitDiff((current) => current && { ...current, loading: false });
        },
      );
    },
    [repoPath, selectedHash, showMessage],
  );

  const closeCommitDiff = useCallback(() => {
    diffRequest.current += 1;
    setCommitDiff(null);
  }, []);

  return { repoPath, detail, loading, edit, setEdit, commitDiff, openCommitFileDiff, closeCommitDiff };
}
