// The rules of the pull-request creation form: which branches are offered,
// whether the head is on GitHub and when the form may be sent.

import type { BackendError } from "../shared/backend/errors";
import type { GitBranch } from "../shared/repository";

const naturalOrder = new Intl.Collator(undefined, { numeric: true });

/** Names once each, empty ones left out, in natural order (…2 before …10). */
export function naturalChoices(names: readonly string[]): string[] {
  return [...new Set(names.filter((name) => name !== ""))].sort(naturalOrder.compare);
}

/** GitHub's branch names once each, in the order first received. */
export const uniqueNames = (names: readonly string[]): string[] => [...new Set(names)];

export const headChoices = (githubBranches: readonly string[], branchName: string): string[] => naturalChoices([...githubBranches, branchName]);

export const baseChoices = (githubBranches: readonly string[]): string[] => naturalChoices(githubBranches);

/** The head is on GitHub, or it is the current branch and its upstream is on the GitHub remote. */
export function isHeadPublished(head: string, githubBranches: readonly string[], branchName: string, currentBranch: GitBranch | null, remoteName: string): boolean {
  if (head === "") return false;
  if (githubBranches.includes(head)) return true;
  if (head !== branchName || !currentBranch?.upstream) return false;
  const slash = currentBranch.upstream.indexOf("/");
  return slash > 0 && currentBranch.upstream.slice(0, slash) === remoteName;
}

/** The head proposed after a branch load. */
export function proposedHead(chosen: string, branchName: string, githubBranches: readonly string[]): string {
  return chosen || branchName || githubBranches[0] || "";
}

export interface CreateFormState {
  signedIn: boolean;
  headPublished: boolean;
  head: string;
  base: string;
  branchesLoading: boolean;
  branchError: BackendError | null;
  busy: boolean;
  creating: boolean;
  title: string;
}

export function canCreatePullRequest(state: CreateFormState): boolean {
  return (
    state.signedIn &&
    state.headPublished &&
    state.head !== "" &&
    state.base !== "" &&
    state.head !== state.base &&
    !state.branchesLoading &&
    state.branchError === null &&
    !state.busy &&
    !state.creating &&
    state.title.trim() !== ""
  );
}

export const TITLE_LIMIT = 256;

export const SAME_BRANCH_TEXT = "El origen y el destino son la misma rama. Elige dos ramas distintas para crear el Pull Request.";
export const unpublishedText = (head: string) => `La rama «${head}» todavía no está publicada en GitHub.`;
export const createdText = (number: number) => `Pull Request #${number} creado explícitamente en GitHub.`;
