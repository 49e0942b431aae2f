// The rules of the GitLab creation form: the path proposed from the name, the checks of each
// field, the option lists and when the form may be sent.

import type { GitLabCreationOptions, GitLabNamespaceOption, GitLabProjectRequest, GitLabTemplateOption } from "../shared/backend/clients";
import type { SelectOption } from "../shared/creation";

export const MAX_NAME = 255;
export const MAX_PATH = 255;
export const MAX_BRANCH = 255;
export const MAX_DESCRIPTION = 500;

const CONTROL = /[\u0000-\u001f\u007f]/;

/** The path GitLab would derive from a project name: lower-case ASCII words joined by "-". */
export function proposePath(name: string): string {
  const slug = name
    .normalize("NFKD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9._-]+/g, "-")
    .replace(/[._-]{2,}/g, "-")
    .replace(/^[._-]+|[._-]+$/g, "");
  // A cut at the length limit must not leave a separator at the end, which no path may have.
  return slug.slice(0, MAX_PATH).replace(/[._-]+$/, "");
}

export function isValidName(name: string): boolean {
  const trimmed = name.trim();
  return trimmed.length >= 1 && trimmed.length <= MAX_NAME && !CONTROL.test(trimmed);
}

export function isValidPath(path: string): boolean {
  return (
    path.length >= 1 &&
    path.length <= MAX_PATH &&
    /^[A-Za-z0-9](?:[A-Za-z0-9._-]*[A-Za-z0-9])?$/.test(path) &&
    !/[._-]{2}/.test(path)
  );
}

/** Git's rules for a branch name, on the text as typed (so no blank anywhere). */
export function isValidBranch(branch: string): boolean {
  if (branch.length < 1 || branch.length > MAX_BRANCH) return false;
  if (/[\u0000-\u0020\u007f~^:?*[\\\]]/.test(branch)) return false;
  if (branch.startsWith("/") || branch.endsWith("/") || branch.endsWith(".")) return false;
  if (branch.includes("..") || branch.includes("@{")) return false;
  return branch
    .split("/")
    .filter((piece) => piece !== "")
    .every((piece) => !piece.startsWith(".") && !piece.endsWith(".lock"));
}

export interface GitLabFormValues {
  name: string;
  path: string;
  pathEdited: boolean;
  description: string;
  visibility: "private" | "public";
  initializeReadme: boolean;
  defaultBranch: string;
  /** The chosen namespace's id as text; empty for none. */
  namespace: string;
  gitignore: string;
  license: string;
  enableSast: boolean;
  enableSecretDetection: boolean;
  openAfterCreate: boolean;
  destination: string;
}

export const INITIAL_VALUES: GitLabFormValues = {
  name: "",
  path: "",
  pathEdited: false,
  description: "",
  visibility: "private",
  initializeReadme: true,
  defaultBranch: "main",
  namespace: "",
  gitignore: "",
  license: "",
  enableSast: false,
  enableSecretDetection: false,
  openAfterCreate: false,
  destination: "",
};

/** What the form knows besides its fields. */
export interface GitLabFormContext {
  hasAccount: boolean;
  canCreateProjects: boolean;
  options: GitLabCreationOptions | null;
  optionsLoading: boolean;
  optionsError: string;
  busy: boolean;
  creating: boolean;
}

export const hasInitialFiles = (values: GitLabFormValues): boolean =>
  values.gitignore !== "" || values.license !== "" || values.enableSast || values.enableSecretDetection;

export const showsBranch = (values: GitLabFormValues): boolean => values.initializeReadme || hasInitialFiles(values);

export const optionsReady = (context: GitLabFormContext): boolean =>
  context.options !== null && !context.optionsLoading && context.optionsError === "";

/** The options failed, but nothing that needs them is chosen. */
export const optionsUnneeded = (values: GitLabFormValues, context: GitLabFormContext): boolean =>
  context.optionsError !== "" && values.gitignore === "" && values.license === "";

function namespaceChosen(values: GitLabFormValues, options: GitLabCreationOptions | null): boolean {
  if (!options || options.namespaces.length === 0) return true;
  return options.namespaces.some((namespace) => String(namespace.id) === values.namespace);
}

export function canSubmit(values: GitLabFormValues, context: GitLabFormContext): boolean {
  return (
    context.hasAccount &&
    context.canCreateProjects &&
    isValidName(values.name) &&
    isValidPath(values.path) &&
    isValidBranch(values.defaultBranch) &&
    values.description.length <= MAX_DESCRIPTION &&
    namespaceChosen(values, context.options) &&
    (optionsReady(context) || optionsUnneeded(values, context)) &&
    (!values.openAfterCreate || values.destination.trim() !== "") &&
    !context.busy &&
    !context.creating
  );
}

/** The namespace list: every namespace with its kind, or the personal one alone when none is listed. */
export function namespaceOptions(namespaces: readonly GitLabNamespaceOption[], username: string): SelectOption[] {
  if (namespaces.length === 0) return [{ value: "", label: `Personal (@${username})` }];
  return namespaces.map((namespace) => ({
    value: String(namespace.id),
    label: `${namespace.fullPath}${namespace.kind === "group" ? " · Grupo" : " · Personal"}`,
  }));
}

/** After the options arrive: the chosen namespace while it is listed, else the user's own, else none. */
export function preselectNamespace(chosen: string, namespaces: readonly GitLabNamespaceOption[], username: string): string {
  if (namespaces.some((namespace) => String(namespace.id) === chosen)) return chosen;
  const own = username.toLocaleLowerCase();
  const personal = namespaces.find((namespace) => namespace.kind === "user" && namespace.fullPath.toLocaleLowerCase() === own);
  return personal ? String(personal.id) : "";
}

/** After the options are read again: the chosen namespace, or the first personal one when none is chosen. */
export function namespaceAfterRetry(chosen: string, namespaces: readonly GitLabNamespaceOption[]): string {
  if (chosen !== "") return chosen;
  const personal = namespaces.find((namespace) => namespace.kind === "user");
  return personal ? String(personal.id) : "";
}

/** A template list led by the entry that adds no file. */
export function templateOptions(none: string, templates: readonly GitLabTemplateOption[]): SelectOption[] {
  return [{ value: "", label: none }, ...templates.map((template) => ({ value: template.key, label: template.name }))];
}

/** Where the project will be created, as the account line says it. */
export function placeText(values: GitLabFormValues, options: GitLabCreationOptions | null): string {
  const namespace = options?.namespaces.find((item) => String(item.id) === values.namespace);
  return namespace ? namespace.fullPath : "tu espacio personal";
}

export function creationRequest(values: GitLabFormValues): GitLabProjectRequest {
  const namespaceId = values.namespace === "" ? null : Number(values.namespace);
  return {
    name: values.name.trim(),
    path: values.path.trim(),
    description: values.description.trim(),
    visibility: values.visibility,
    initializeReadme: values.initializeReadme,
    defaultBranch: values.defaultBranch.trim(),
    namespaceId: namespaceId !== null && Number.isSafeInteger(namespaceId) ? namespaceId : null,
    gitignoreTemplate: values.gitignore === "" ? null : values.gitignore,
    licenseTemplate: values.license === "" ? null : values.license,
    enableSast: values.enableSast,
    enableSecretDetection: values.enableSecretDetection,
  };
}
