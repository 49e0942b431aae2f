// The sidebar's "Pull Requests" section: the signed-in account and up to
// eight open pull requests of the repository's GitHub remote.

import { IconGitPullRequest } from "@tabler/icons-react";
import { createElement, useEffect, useRef, useState, type ReactNode } from "react";
import { accountsClient, type GitHubAccount } from "../shared/backend/clients/accounts";
import { githubClient, type GitHubPullRequest } from "../shared/backend/clients/github";
import { repositoryKeyOf, type GitHubRemoteTarget } from "./githubRemote";
import { failureOf, type BackendError } from "../shared/backend/errors";
import { SECTION_FALLBACK } from "./labels";
import { OfflineNotice, isOffline } from "./OfflineNotice";
import "./pullRequests.css";

export type SectionStatus = "no-remote" | "loading" | "unauthenticated" | "loaded" | "error";

export interface SectionRecord {
  repositoryKey: string;
  status: SectionStatus;
  account: GitHubAccount | null;
  pullRequests: GitHubPullRequest[];
  error: BackendError | null;
}

export const SECTION_LIMIT = 8;

export const SECTION_MESSAGES: Record<Exclude<SectionStatus, "loaded" | "error">, string> = {
  loading: "Cargando Pull Requests de GitHub…",
  unauthenticated: "Conecta GitHub para consultar las solicitudes abiertas.",
  "no-remote": "Añade un remoto de GitHub para cargar las solicitudes de este repositorio.",
};

const EMPTY: SectionRecord = { repositoryKey: "", status: "no-remote", account: null, pullRequests: [], error: null };

/** The record as the section shows it: none for another repository, "no-remote" without a remote. */
export function shownRecord(record: SectionRecord, remote: GitHubRemoteTarget | null): SectionRecord | null {
  if (remote === null) return { ...EMPTY };
  return record.repositoryKey === repositoryKeyOf(remote) ? record : null;
}

/** The section head's badge and accessible name: the count once loaded, "…" while an expanded section loads. */
export function sectionHead(record: SectionRecord | null, expanded: boolean): { count: string | null; headLabel: string } {
  if (record?.status === "loaded") {
    const count = record.pullRequests.length;
    return { count: String(count), headLabel: `Pull Requests, ${count} abiertos` };
  }
  return { count: expanded && record?.status === "loading" ? "…" : null, headLabel: "Pull Requests" };
}

export interface SectionServices {
  status: () => Promise<GitHubAccount | null>;
  openPullRequests: (owner: string, repository: string) => Promise<GitHubPullRequest[]>;
}

const DEFAULT_SERVICES: SectionServices = {
  status: () => accountsClient.github.status(),
  openPullRequests: (owner, repository) => githubClient.pullRequests(owner, repository, "open"),
};

export interface PullRequestSectionHost {
  githubRemote: GitHubRemoteTarget | null;
  expanded: boolean;
  /** Opens the dialog in review mode, on a pull request or on none. */
  openReview: (number: number | null) => void;
  openCreate: () => void;
  services?: SectionServices;
}

/** What the sidebar draws for the section: its count list, its head's badge and name, its rows and its head button. */
export interface PullRequestSectionParts {
  items: string[];
  count: string | null;
  headLabel: string;
  rows: ReactNode;
  headAction: ReactNode;
}

export function usePullRequestSection({ githubRemote, expanded, openReview, openCreate, services = DEFAULT_SERVICES }: PullRequestSectionHost): PullRequestSectionParts {
  const [record, setRecord] = useState<SectionRecord>(EMPTY);
  const [retry, setRetry] = useState(0);
  const servicesRef = useRef(services);
  servicesRef.current = services;
  const owner = githubRemote?.owner ?? null;
  const repository = githubRemote?.repository ?? null;

  useEffect(() => {
    if (!expanded) return;
    if (owner === null || repository === null) {
      setRecord(EMPTY);
      return;
    }
    const repositoryKey = `${owner}/${repository}`;
    let wanted = true;
    setRecord({ ...EMPTY, repositoryKey, status: "loading" });
    void (async () => {
      try {
        const account = await servicesRef.current.status();
        if (!wanted) return;
        if (account === null) {
          setRecord({ ...EMPTY, repositoryKey, status: "unauthenticated" });
          return;
        }
        const pullRequests = await servicesRef.current.openPullRequests(owner, repository);
        if (wanted) setRecord({ repositoryKey, status: "loaded", account, pullRequests, error: null });
      } catch (failure) {
        if (wanted) setRecord({ ...EMPTY, repositoryKey, status: "error", error: failureOf(failure, SECTION_FALLBACK) });
      }
    })();
    return () => {
      wanted = false;
    };
  }, [expanded, owner, repository, retry]);

  const shown = shownRecord(record, githubRemote);
  const loaded = shown?.status === "loaded" ? shown.pullRequests : [];
  const headAction = createElement(
    "button",
    { type: "button", className: "icon-button", "aria-label": "Crear Pull Request", title: "Crear PR", onClick: openCreate },
    createElement(IconGitPullRequest, { size: 14, "aria-hidden": true }),
  );
  return {
    items: loaded.map((pullRequest) => `#${pullRequest.number}`),
    ...sectionHead(shown, expanded),
    rows: <SectionRows record={shown} openReview={openReview} retry={() => setRetry((value) => value + 1)} />,
    headAction,
  };
}

function SectionRows({ record, openReview, retry }: { record: SectionRecord | null; openReview: (number: number | null) => void; retry: () => void }) {
  if (record === null) return null;
  const offline = record.status === "error" && isOffline(record.error);
  const visible = record.pullRequests.slice(0, SECTION_LIMIT);
  const bottom = record.status === "unauthenticated" ? "Conectar GitHub" : record.pullRequests.length > SECTION_LIMIT ? "Ver todas las revisiones" : "Abrir revisiones";
  const message =
    record.status === "error"
      ? (record.error?.message ?? SECTION_FALLBACK)
      : record.status === "loaded"
        ? record.pullRequests.length === 0
          ? "No hay Pull Requests abiertos."
          : null
        : SECTION_MESSAGES[record.status];
  return (
    <li className="pr-section" data-status={record.status}>
      {record.status === "loaded" && record.account && <p className="pr-section-account">GitHub · @{record.account.login}</p>}
      {offline ? <OfflineNotice text={record.error?.message ?? ""} onRetry={retry} /> : message !== null && <p className="pr-section-message">{message}</p>}
      {visible.length > 0 && (
        <ul className="pr-section-list" aria-label="Pull Requests abiertos">
          {visible.map((pullRequest) => (
            <li key={pullRequest.number}>
              <button type="button" title={`Abrir Pull Request #${pullRequest.number}: ${pullRequest.title}`} onClick={() => openReview(pullRequest.number)}>
                <span className="pr-section-title">
                  #{pullRequest.number} · {pullRequest.title}
                </span>
                <span className="pr-muted">
                  @{pullRequest.user.login} · {pullRequest.head.ref} → {pullRequest.base.ref}
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="pr-section-actions">
        {record.status === "error" && !offline && (
          <button type="button" onClick={retry}>
            Reintentar
          </button>
        )}
        <button type="button" onClick={() => openReview(null)}>
          {bottom}
        </button>
      </div>
    </li>
  );
}
