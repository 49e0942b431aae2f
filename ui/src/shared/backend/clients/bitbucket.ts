// Bitbucket's workspaces and repositories as the interface reads them: the
// listings, the creation of a repository with its initial commit and the
// clone with the stored sign-in. The account status and sign-in live in the
// accounts client.

import { BackendGateway } from "../gateway";
import type { CloneOptions } from "../types";
import { readCloneRoot } from "./clone";
import { field, filledTextOrNull, recordOf, recordsOf, textOrNull } from "./read";

export interface BitbucketWorkspace {
  slug: string;
  name: string;
  uuid: string;
  administrator: boolean;
}

/** A Bitbucket repository as the backend answers it. */
export interface BitbucketRepository {
  uuid: string;
  /** The slug. */
  name: string;
  /** "workspace/slug". */
  fullName: string;
  workspace: string;
  description: string | null;
  isPrivate: boolean;
  webUrl: string;
  cloneUrl: string;
  avatarUrl: string | null;
  updatedAt: string | null;
  projectKey: string | null;
  projectName: string | null;
  parentFullName: string | null;
}

export interface BitbucketRepositoryCreation {
  repository: BitbucketRepository;
  /** Why the initial commit is missing, or null. */
  initializationWarning: string | null;
}

/** What a new repository is created with. */
export interface BitbucketRepositoryRequest {
  workspace: string;
  projectKey: string | null;
  name: string;
  description: string;
  isPrivate: boolean;
  initializeReadme: boolean;
  gitignoreTemplate: string | null;
  licenseTemplate: string | null;
  licenseYear: number;
  copyrightHolder: string | null;
}

/** The sentence for an answer that is not what its command gives. */
export const UNREADABLE_BITBUCKET_ANSWER = "Tarnwick no pudo leer la respuesta de Bitbucket.";

const unreadable = () => new Error(UNREADABLE_BITBUCKET_ANSWER);

/** A repository record; null when a text the interface relies on is empty or its privacy is unknown. */
export function readBitbucketRepository(value: unknown): BitbucketRepository | null {
  const item = recordOf(value);
  const repository: BitbucketRepository = {
    uuid: field(item, "uuid", "string"),
    name: field(item, "name", "string"),
    fullName: field(item, "fullName", "string"),
    workspace: field(item, "workspace", "string"),
    description: textOrNull(item.description),
    isPrivate: field(item, "isPrivate", "boolean"),
    webUrl: field(item, "webUrl", "string"),
    cloneUrl: field(item, "cloneUrl", "string"),
    avatarUrl: textOrNull(item.avatarUrl),
    updatedAt: textOrNull(item.updatedAt),
    projectKey: textOrNull(item.projectKey),
    projectName: textOrNull(item.projectName),
    parentFullName: textOrNull(item.parentFullName),
  };
  const texts = [repository.name, repository.fullName, repository.workspace, repository.webUrl, repository.cloneUrl];
  return typeof item.isPrivate === "boolean" && !texts.includes("") ? repository : null;
}

export function readBitbucketRepositories(value: unknown): BitbucketRepository[] {
  if (!Array.isArray(value)) throw unreadable();
  return value.map(readBitbucketRepository).filter((repository): repository is BitbucketRepository => repository !== null);
}

export function readBitbucketWorkspaces(value: unknown): BitbucketWorkspace[] {
  if (!Array.isArray(value)) throw unreadable();
  return recordsOf(value)
    .map((item) => {
      const slug = field(item, "slug", "string");
      const name = field(item, "name", "string");
      return { slug, name: name || slug, uuid: field(item, "uuid", "string"), administrator: field(item, "administrator", "boolean") };
    })
    .filter((workspace) => workspace.slug !== "");
}

/** The creation answer: the new repository and the warning of its initial commit. */
export function readBitbucketRepositoryCreation(value: unknown): BitbucketRepositoryCreation {
  const record = recordOf(value);
  const repository = readBitbucketRepository(record.repository);
  if (repository === null) throw unreadable();
  return { repository, initializationWarning: filledTextOrNull(record.initializationWarning) };
}

export const bitbucketClient = {
  listWorkspaces: async (): Promise<BitbucketWorkspace[]> => readBitbucketWorkspaces(await BackendGateway.bitbucketListWorkspaces()),
  listRepositories: async (): Promise<BitbucketRepository[]> =>
    readBitbucketRepositories(await BackendGateway.bitbucketListRepositories()),
  createRepository: async (request: BitbucketRepositoryRequest): Promise<BitbucketRepositoryCreation> =>
    readBitbucketRepositoryCreation(
      await BackendGateway.bitbucketCreateRepository(
        request.workspace,
        request.projectKey,
        request.name,
        request.description,
        request.isPrivate,
        request.initializeReadme,
        request.gitignoreTemplate,
        request.licenseTemplate,
        request.licenseYear,
        request.copyrightHolder,
      ),
    ),
  /** Clones with the stored Bitbucket sign-in when there is one; answers the new repository's root. */
  clone: async (url: string, destination: string, repositoryName: string, options: CloneOptions): Promise<string> =>
    readCloneRoot(await BackendGateway.bitbucketCloneRepository(url, destination, repositoryName, options)),
};
