// The rules of the Bitbucket creation form: the workspace and project lists, the slug check,
// when the form may be sent and what it sends.

import type { BitbucketAccount, BitbucketRepository, BitbucketRepositoryRequest, BitbucketWorkspace } from "../shared/backend/clients";
import type { SelectOption } from "../shared/creation";

export const MAX_SLUG = 62;
export const MAX_DESCRIPTION = 350;
export const DEFAULT_PROJECT_LABEL = "Proyecto predeterminado de Bitbucket";

export function workspaceOptions(workspaces: readonly BitbucketWorkspace[]): SelectOption[] {
  return workspaces.map((workspace) => ({ value: workspace.slug, label: `${workspace.name} · ${workspace.slug}` }));
}

/**
 * The projects of one workspace, gathered from the repositories the account can see: one per
 * key in the order each key first appears, named by the last repository that names it.
 */
export function projectOptions(repositories: readonly BitbucketRepository[], workspace: string): SelectOption[] {
  const names = new Map<string, string>();
  for (const repository of repositories) {
    const key = repository.projectKey;
    if (repository.workspace !== workspace || key === null || key === "") continue;
    const name = repository.projectName;
    names.set(key, name === null || name === "" ? key : name);
  }
  return Array.from(names, ([key, name]) => ({ value: key, label: `${name} · ${key}` }));
}

/** The project list as the select shows it: Bitbucket's default project first. */
export function projectChoices(projects: readonly SelectOption[]): SelectOption[] {
  return [{ value: "", label: DEFAULT_PROJECT_LABEL }, ...projects];
}

/** When the project options change: the chosen project while it is offered, else the first one, else the default. */
export function preselectProject(chosen: string, projects: readonly SelectOption[]): string {
  if (projects.some((project) => project.value === chosen)) return chosen;
  return projects[0]?.value ?? "";
}

/** After the workspaces are read: the chosen one while it is listed, else the first, else none. */
export function preselectWorkspace(chosen: string, workspaces: readonly BitbucketWorkspace[]): string {
  if (workspaces.some((workspace) => workspace.slug === chosen)) return chosen;
  return workspaces[0]?.slug ?? "";
}

export function isValidSlug(name: string): boolean {
  const slug = name.trim();
  return slug.length >= 1 && slug.length <= MAX_SLUG && /^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(slug) && !slug.endsWith(".");
}

export interface BitbucketFormValues {
  workspace: string;
  /** The chosen project key; empty for Bitbucket's default project. */
  project: string;
  name: string;
  description: string;
  isPrivate: boolean;
  initializeReadme: boolean;
  gitignore: string;
  license: string;
  openAfterCreate: boolean;
  destination: string;
}

export const INITIAL_VALUES: BitbucketFormValues = {
  workspace: "",
  project: "",
  name: "",
  description: "",
  isPrivate: true,
  initializeReadme: true,
  gitignore: "",
  license: "",
  openAfterCreate: false,
  destination: "",
};

export interface BitbucketFormContext {
  hasAccount: boolean;
  busy: boolean;
  creating: boolean;
  browsing: boolean;
}

export function canSubmit(values: BitbucketFormValues, context: BitbucketFormContext): boolean {
  return (
    context.hasAccount &&
    values.workspace !== "" &&
    isValidSlug(values.name) &&
    values.description.length <= MAX_DESCRIPTION &&
    (!values.openAfterCreate || values.destination.trim() !== "") &&
    !context.busy &&
    !context.creating &&
    !context.browsing
  );
}

/** Who a licence names: the display name, else the user name, else nobody. */
export function copyrightHolder(account: BitbucketAccount): string | null {
  const displayName = account.displayName.trim();
  if (displayName !== "") return displayName;
  const username = (account.username ?? "").trim();
  return username !== "" ? username : null;
}

/** The handle of the account line: "@" and the user name, else the display name. */
export function accountHandle(account: BitbucketAccount): string {
  return account.username ? `@${account.username}` : account.displayName;
}

export function creationRequest(values: BitbucketFormValues, account: BitbucketAccount, year: number): BitbucketRepositoryRequest {
  return {
    workspace: values.workspace,
    projectKey: values.project === "" ? null : values.project,
    name: values.name.trim(),
    description: values.description.trim(),
    isPrivate: values.isPrivate,
    initializeReadme: values.initializeReadme,
    gitignoreTemplate: values.gitignore === "" ? null : values.gitignore,
    licenseTemplate: values.license === "" ? null : values.license,
    licenseYear: year,
    copyrightHolder: copyrightHolder(account),
  };
}
