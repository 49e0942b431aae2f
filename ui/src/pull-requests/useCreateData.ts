// The creation mode's data: GitHub's branches, the chosen head and base, the
// fields of the form and the creation itself.

import { useCallback, useEffect, useRef, useState } from "react";
import type { GitHubClient } from "../shared/backend/clients/github";
import type { GitBranch } from "../shared/repository";
import { canCreatePullRequest, isHeadPublished, proposedHead, uniqueNames } from "./createForm";
import { failureOf, type BackendError } from "../shared/backend/errors";
import { DIALOG_FALLBACK, failureText } from "./labels";

export type CreateCommands = Pick<GitHubClient, "branches" | "createPullRequest">;

export interface CreateHost {
  commands: CreateCommands;
  /** Create mode, signed in, with a GitHub remote. */
  enabled: boolean;
  /** Create mode is shown (signed in or not). */
  active: boolean;
  owner: string;
  repository: string;
  remoteName: string;
  branchName: string;
  currentBranch: GitBranch | null;
  /** The repository's default branch once known: proposed as base. */
  defaultBranch: string | null;
  signedIn: boolean;
  isBusy: boolean;
  resetKey: string;
  /** Clears the success line before a creation. */
  clearSuccess: () => void;
  /** After a creation: the number of the new pull request. */
  onCreated: (number: number) => void;
}

export function useCreateData(host: CreateHost) {
  const { enabled, active, owner, repository, branchName, defaultBranch, resetKey } = host;
  const [title, setTitle] = useState("");
  const [description, setDescription] = useState("");
  const [draft, setDraft] = useState(false);
  const [head, setHead] = useState("");
  const [base, setBase] = useState("");
  const [branches, setBranches] = useState<string[]>([]);
  const [branchesLoading, setBranchesLoading] = useState(false);
  const [branchError, setBranchError] = useState<BackendError | null>(null);
  const [retry, setRetry] = useState(0);
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const hostRef = useRef(host);
  hostRef.current = host;

  useEffect(() => {
    setHead("");
    setBase("");
    setBranches([]);
    setBranchError(null);
  }, [resetKey]);

  useEffect(() => {
    if (!active) return;
    setTitle("");
    setDescription("");
    setDraft(false);
    setCreateError(null);
  }, [active]);

  useEffect(() => {
    if (!enabled) return;
    let wanted = true;
    setBranchesLoading(true);
    setBranchError(null);
    hostRef.current.commands.branches(owner, repository).then(
      (names) => {
        if (!wanted) return;
        const unique = uniqueNames(names);
        setBranches(unique);
        setHead((chosen) => proposedHead(chosen, branchName, unique));
        setBranchesLoading(false);
      },
      (failure: unknown) => {
        if (!wanted) return;
        setBranchError(failureOf(failure, DIALOG_FALLBACK));
        setBranchesLoading(false);
      },
    );
    return () => {
      wanted = false;
    };
  }, [enabled, owner, repository, branchName, retry, resetKey]);

  useEffect(() => {
    if (defaultBranch) setBase((chosen) => chosen || defaultBranch);
  }, [defaultBranch]);

  const headPublished = isHeadPublished(head, branches, branchName, host.currentBranch, host.remoteName);
  const canCreate = canCreatePullRequest({
    signedIn: host.signedIn,
    headPublished,
    head,
    base,
    branchesLoading,
    branchError,
    busy: host.isBusy,
    creating,
    title,
  });

  const submit = useCallback(async () => {
    const current = hostRef.current;
    if (!current.enabled || creating) return;
    if (!isHeadPublished(head, branches, current.branchName, current.currentBranch, current.remoteName)) return;
    if (title.trim() === "" || head === "" || base === "" || head === base) return;
    setCreating(true);
    setCreateError(null);
    current.clearSuccess();
    try {
      const created = await current.commands.createPullRequest({
        owner: current.owner,
        repository: current.repository,
        headBranch: head,
        baseBranch: base,
        title,
        body: description,
        draft,
      });
      setTitle("");
      setDescription("");
      setDraft(false);
      current.onCreated(created.number);
    } catch (failure) {
      setCreateError(failureText(failure, DIALOG_FALLBACK));
    } finally {
      setCreating(false);
    }
  }, [creating, head, base, branches, title, description, draft]);

  return {
    title,
    setTitle,
    description,
    setDescription,
    draft,
    setDraft,
    head,
    setHead,
    base,
    setBase,
    branches,
    branchesLoading,
    branchError,
    retryBranches: () => setRetry((value) => value + 1),
    creating,
    createError,
    headPublished,
    canCreate,
    submit,
  };
}

export type CreateData = ReturnType<typeof useCreateData>;
