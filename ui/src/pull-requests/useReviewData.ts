// The review mode's data: the filtered list, the selection and the selected
// pull request's details, comments and check runs.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { GitHubCheckRun, GitHubClient, GitHubPullRequest, PullRequestComment, PullRequestState } from "../shared/backend/clients/github";
import { failureOf, type BackendError } from "../shared/backend/errors";
import { DIALOG_FALLBACK, failureText } from "./labels";

export type ReviewCommands = Pick<GitHubClient, "pullRequests" | "pullRequest" | "conversationComments" | "reviewComments" | "checkRuns">;

/** The number selected after a list load: the one the dialog opened with, else the current one, else the first. */
export function selectionAfterLoad(list: readonly GitHubPullRequest[], initial: number | null, current: number | null): number | null {
  const listed = (number: number | null) => number !== null && list.some((entry) => entry.number === number);
  if (listed(initial)) return initial;
  if (listed(current)) return current;
  return list[0]?.number ?? null;
}

export interface ReviewHost {
  commands: ReviewCommands;
  /** Review mode, signed in, with a GitHub remote. */
  enabled: boolean;
  owner: string;
  repository: string;
  initialNumber: number | null;
  /** Who is signed in: a new account reloads the list. */
  accountKey: string;
  resetKey: string;
}

export function useReviewData(host: ReviewHost) {
  const { commands, enabled, owner, repository, initialNumber, accountKey, resetKey } = host;
  const [filter, setFilter] = useState<PullRequestState>("open");
  const [refresh, setRefresh] = useState(0);
  const [list, setList] = useState<GitHubPullRequest[]>([]);
  const [listLoading, setListLoading] = useState(false);
  const [listError, setListError] = useState<BackendError | null>(null);
  const [selected, setSelected] = useState<number | null>(initialNumber);
  const [details, setDetails] = useState<GitHubPullRequest | null>(null);
  const [conversation, setConversation] = useState<PullRequestComment[]>([]);
  const [reviews, setReviews] = useState<PullRequestComment[]>([]);
  const [checks, setChecks] = useState<GitHubCheckRun[]>([]);
  const [warnings, setWarnings] = useState<string[]>([]);
  const [detailsLoading, setDetailsLoading] = useState(false);
  const commandsRef = useRef(commands);
  commandsRef.current = commands;

  const clear = useCallback(() => {
    setList([]);
    setListError(null);
    setSelected(null);
  }, []);

  useEffect(() => {
    setList([]);
    setListError(null);
    setSelected(initialNumber);
  }, [resetKey, initialNumber]);

  useEffect(() => {
    if (!enabled) return;
    let wanted = true;
    setListLoading(true);
    setListError(null);
    commandsRef.current.pullRequests(owner, repository, filter).then(
      (loaded) => {
        if (!wanted) return;
        setList(loaded);
        setSelected((current) => selectionAfterLoad(loaded, initialNumber, current));
        setListLoading(false);
      },
      (failure: unknown) => {
        if (!wanted) return;
        setListError(failureOf(failure, DIALOG_FALLBACK));
        setListLoading(false);
      },
    );
    return () => {
      wanted = false;
    };
  }, [enabled, owner, repository, filter, refresh, accountKey, initialNumber, resetKey]);

  const entry = useMemo(() => (enabled ? list.find((item) => item.number === selected) ?? null : null), [enabled, list, selected]);
  const shownNumber = useRef<number | null>(null);

  useEffect(() => {
    if (!entry) {
      shownNumber.current = null;
      setDetails(null);
      setConversation([]);
      setReviews([]);
      setChecks([]);
      setWarnings([]);
      setDetailsLoading(false);
      return;
    }
    let wanted = true;
    if (shownNumber.current !== entry.number) {
      setConversation([]);
      setReviews([]);
      setChecks([]);
    }
    shownNumber.current = entry.number;
    setDetailsLoading(true);
    setWarnings([]);
    setDetails(entry);
    const run = commandsRef.current;
    void Promise.allSettled([
      run.pullRequest(owner, repository, entry.number),
      run.conversationComments(owner, repository, entry.number),
      run.reviewComments(owner, repository, entry.number),
      run.checkRuns(owner, repository, entry.head.sha),
    ]).then(([full, talk, review, runs]) => {
      if (!wanted) return;
      const found: string[] = [];
      const why = (result: PromiseRejectedResult) => failureText(result.reason, DIALOG_FALLBACK);
      if (full.status === "fulfilled") setDetails(full.value);
      else found.push(`No se pudieron cargar los datos completos: ${why(full)}`);
      if (talk.status === "fulfilled") setConversation(talk.value);
      else {
        setConversation([]);
        found.push(`No se pudieron cargar los comentarios de conversación: ${why(talk)}`);
      }
      if (review.status === "fulfilled") setReviews(review.value);
      else {
        setReviews([]);
        found.push(`No se pudieron cargar los comentarios de revisión: ${why(review)}`);
      }
      if (runs.status === "fulfilled") setChecks(runs.value);
      else {
        setChecks([]);
        found.push(`No se pudieron cargar los checks: ${why(runs)}`);
      }
      setWarnings(found);
      setDetailsLoading(false);
    });
    return () => {
      wanted = false;
    };
  }, [entry, owner, repository]);

  return {
    filter,
    setFilter,
    refresh: () => setRefresh((value) => value + 1),
    list,
    listLoading,
    listError,
    selected,
    select: setSelected,
    details,
    conversation,
    reviews,
    checks,
    warnings,
    detailsLoading,
    clear,
  };
}

export type ReviewData = ReturnType<typeof useReviewData>;
