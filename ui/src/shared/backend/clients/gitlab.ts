// GitLab's projects as the interface reads them: the creation options of a
// new project (namespaces and template catalogues), the creation itself, the
// project listing and the clone with the stored sign-in. The account status
// and sign-in live in the accounts client.

import { BackendGateway } from "../gateway";
import type { CloneOptions, GitlabProjectRequest } from "../types";
import { readCloneRoot } from "./clone";
import { field, filledTextOrNull, recordOf, recordsOf, textOrNull } from "./read";

/** A GitLab project as the backend answers it. */
export interface GitLabProject {
  id: number;
  name: string;
  pathWithNamespace: string;
  description: string | null;
  /** "private", "internal" or "public", as GitLab writes it. */
  visibility: string;
  webUrl: string;
  httpUrlToRepo: string;
  sshUrlToRepo: string;
  lastActivityAt: string | null;
  /** The path of the project it was forked from. */
  forkedFromProject: string | null;
  namespace: { name: string; fullPath: string };
}

/** A namespace a new project can be created in. */
export interface GitLabNamespaceOption {
  id: number;
  name: string;
  fullPath: string;
  /** "user" for the personal namespace, "group" for a group. */
  kind: string;
}

/** One template of GitLab's .gitignore or licence catalogue. */
export interface GitLabTemplateOption {
  key: string;
  name: string;
}

export interface GitLabCreationOptions {
  namespaces: GitLabNamespaceOption[];
  gitignoreTemplates: GitLabTemplateOption[];
  licenses: GitLabTemplateOption[];
}

export interface GitLabProjectCreation {
  project: GitLabProject;
  /** Why some initial files are missing, or null. */
  initializationWarning: string | null;
}

export type GitLabProjectRequest = GitlabProjectRequest;

/** The sentence for an answer that is not what its command gives. */
export const UNREADABLE_GITLAB_ANSWER = "Tarnwick no pudo leer la respuesta de GitLab.";

const unreadable = () => new Error(UNREADABLE_GITLAB_ANSWER);

const isId = (value: unknown): value is number => typeof value === "number" && Number.isSafeInteger(value) && value >= 0;

/** A project record; null when a text the interface relies on is empty or its id is no whole number. */
export function readGitLabProject(value: unknown): GitLabProject | null {
  const item = recordOf(value);
  const namespace = recordOf(item.namespace);
  const project: GitLabProject = {
    id: field(item, "id", "number"),
    name: field(item, "name", "string"),
    pathWithNamespace: field(item, "pathWithNamespace", "string"),
    description: textOrNull(item.description),
    visibility: field(item, "visibility", "string"),
    webUrl: field(item, "webUrl", "string"),
    httpUrlToRepo: field(item, "httpUrlToRepo", "string"),
    sshUrlToRepo: field(item, "sshUrlToRepo", "string"),
    lastActivityAt: textOrNull(item.lastActivityAt),
    forkedFromProject: item.forkedFromProject === null ? null : field(recordOf(item.forkedFromProject), "pathWithNamespace", "string"),
    namespace: { name: field(namespace, "name", "string"), fullPath: field(namespace, "fullPath", "string") },
  };
  const texts = [project.name, project.pathWithNamespace, project.visibility, project.webUrl, project.httpUrlToRepo];
  return isId(item.id) && !texts.includes("") ? project : null;
}

/** The project listing; records that cannot be used are left out. */
export function readGitLabProjects(value: unknown): GitLabProject[] {
  if (!Array.isArray(value)) throw unreadable();
  return value.map(readGitLabProject).filter((project): project is GitLabProject => project !== null);
}

function readTemplates(value: unknown): GitLabTemplateOption[] {
  if (!Array.isArray(value)) throw unreadable();
  return recordsOf(value)
    .map((item) => ({ key: field(item, "key", "string"), name: field(item, "name", "string") }))
    .filter((template) => template.key !== "");
}

/** A namespace; null when its id is no whole number or it has no path. */
function readNamespace(item: Record<string, unknown>): GitLabNamespaceOption | null {
  const namespace = {
    id: field(item, "id", "number"),
    name: field(item, "name", "string"),
    fullPath: field(item, "fullPath", "string"),
    kind: field(item, "kind", "string"),
  };
  return isId(item.id) && namespace.fullPath !== "" ? namespace : null;
}

/** The creation options; each list keeps the backend's order. */
export function readGitLabCreationOptions(value: unknown): GitLabCreationOptions {
  const record = recordOf(value);
  if (!Array.isArray(record.namespaces)) throw unreadable();
  const namespaces = recordsOf(record.namespaces)
    .map(readNamespace)
    .filter((namespace): namespace is GitLabNamespaceOption => namespace !== null);
  return { namespaces, gitignoreTemplates: readTemplates(record.gitignoreTemplates), licenses: readTemplates(record.licenses) };
}

/** The creation answer: the new project and the warning of its initial files. */
export function readGitLabProjectCreation(value: unknown): GitLabProjectCreation {
  const record = recordOf(value);
  const project = readGitLabProject(record.project);
  if (project === null) throw unreadable();
  return { project, initializationWarning: filledTextOrNull(record.initializationWarning) };
}

export const gitlabClient = {
  listProjects: async (): Promise<GitLabProject[]> => readGitLabProjects(await BackendGateway.gitlabListProjects()),
  creationOptions: async (): Promise<GitLabCreationOptions> =>
    readGitLabCreationOptions(await BackendGateway.gitlabListProjectCreationOptions()),
  createProject: async (request: GitLabProjectRequest): Promise<GitLabProjectCreation> =>
    readGitLabProjectCreation(await BackendGateway.gitlabCreateProject(request)),
  /** Clones with the stored GitLab sign-in; answers the new repository's root. */
  clone: async (url: string, destination: string, repositoryName: string, options: CloneOptions): Promise<string> =>
    readCloneRoot(await BackendGateway.gitlabCloneRepository(url, destination, repositoryName, options)),
};
