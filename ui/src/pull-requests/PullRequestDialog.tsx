// The pull-request dialog: the review of the repository's pull requests or
// the creation form, over the GitHub remote of the open repository.

import { IconGitPullRequest, IconX } from "@tabler/icons-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { accountsClient } from "../shared/backend/clients/accounts";
import { githubClient, type GitHubClient } from "../shared/backend/clients/github";
import { keepTabInside } from "../shared/focusTrap";
import { GITHUB_HOST } from "../shared/links";
import type { GitBranch } from "../shared/repository";
import { createdText } from "./createForm";
import { CreateForm, SignInCard } from "./CreateMode";
import type { GitHubRemoteTarget } from "./githubRemote";
import { CreateHelp, HelpTip, ReviewHelp } from "./HelpTip";
import { DIALOG_FALLBACK, failureText } from "./labels";
import { ReviewMode } from "./ReviewMode";
import { useCreateData } from "./useCreateData";
import { useGitHubAccount, type AccountCommands } from "./useGitHubAccount";
import { useReviewData } from "./useReviewData";
import "./pullRequests.css";

export type PullRequestDialogMode = "review" | "create";

/** What the dialog asks the backend; tests hand their own. */
export interface PullRequestServices {
  github: Pick<GitHubClient, "defaultBranch" | "branches" | "pullRequests" | "pullRequest" | "conversationComments" | "reviewComments" | "checkRuns" | "createPullRequest">;
  account: AccountCommands;
  newFlowId?: () => string;
  wait?: (milliseconds: number) => Promise<void>;
  now?: () => number;
}

const DEFAULT_SERVICES: PullRequestServices = { github: githubClient, account: accountsClient.github };

export interface PullRequestDialogProps {
  mode: PullRequestDialogMode;
  isOpen: boolean;
  branchName: string;
  currentBranch: GitBranch | null;
  githubRemote: GitHubRemoteTarget | null;
  initialPullRequestNumber: number | null;
  isBusy: boolean;
  onClose: () => void;
  onCreated: (number: number) => void;
  onOpenUrl: (url: string, label: string) => void;
  onPublish?: () => void;
  services?: PullRequestServices;
}

export function PullRequestDialog(props: PullRequestDialogProps) {
  return props.isOpen ? <OpenDialog {...props} /> : null;
}

function NoRemote({ mode }: { mode: PullRequestDialogMode }) {
  return mode === "review" ? (
    <div className="pr-empty">
      <h3>Configura un remoto de GitHub</h3>
      <p>
        Desde Remotos puedes añadir una URL como <code>{`https://${GITHUB_HOST}/owner/repository.git`}</code>. No se intentará conectar hasta que abras esta vista.
      </p>
    </div>
  ) : (
    <div className="pr-empty">
      <h3>Conecta este repositorio con GitHub</h3>
      <p>Desde Remotos, añade una URL de GitHub para habilitar la creación de Pull Requests.</p>
    </div>
  );
}

function OpenDialog({ mode, branchName, currentBranch, githubRemote, initialPullRequestNumber, isBusy, onClose, onCreated, onOpenUrl, onPublish, services = DEFAULT_SERVICES }: PullRequestDialogProps) {
  const owner = githubRemote?.owner ?? "";
  const repository = githubRemote?.repository ?? "";
  const hasRemote = githubRemote !== null;
  const resetKey = `${owner}/${repository}#${initialPullRequestNumber ?? ""}`;
  const [success, setSuccess] = useState<string | null>(null);
  const [defaultBranch, setDefaultBranch] = useState<string | null>(null);
  const [repositoryError, setRepositoryError] = useState<string | null>(null);
  const keepSuccess = useRef(false);
  const servicesRef = useRef(services);
  servicesRef.current = services;

  useEffect(() => {
    if (!keepSuccess.current) setSuccess(null);
    keepSuccess.current = false;
    setDefaultBranch(null);
    setRepositoryError(null);
  }, [resetKey]);

  // The review data is made after the account it waits for; a disconnection clears it through this.
  const clearReview = useRef<() => void>(() => undefined);
  const account = useGitHubAccount({
    commands: services.account,
    hasRemote: githubRemote !== null,
    resetKey,
    onOpenUrl,
    onSuccess: setSuccess,
    onDisconnected: () => {
      clearReview.current();
      setDefaultBranch(null);
    },
    newFlowId: services.newFlowId,
    wait: services.wait,
    now: services.now,
  });
  const signedIn = account.account !== null;
  const review = useReviewData({
    commands: services.github,
    enabled: mode === "review" && githubRemote !== null && signedIn,
    owner,
    repository,
    initialNumber: initialPullRequestNumber,
    accountKey: account.account ? `${account.account.id}:${account.account.login}` : "",
    resetKey,
  });
  clearReview.current = review.clear;

  useEffect(() => {
    if (!signedIn || !hasRemote) return;
    let wanted = true;
    servicesRef.current.github.defaultBranch(owner, repository).then(
      (branch) => wanted && setDefaultBranch(branch),
      (failure: unknown) => wanted && setRepositoryError(failureText(failure, DIALOG_FALLBACK)),
    );
    return () => {
      wanted = false;
    };
  }, [signedIn, owner, repository, hasRemote, resetKey]);

  const form = useCreateData({
    commands: services.github,
    enabled: mode === "create" && githubRemote !== null && signedIn,
    active: mode === "create",
    owner,
    repository,
    remoteName: githubRemote?.remoteName ?? "",
    branchName,
    currentBranch,
    defaultBranch,
    signedIn,
    isBusy,
    resetKey,
    clearSuccess: () => setSuccess(null),
    onCreated: (number) => {
      review.setFilter("open");
      keepSuccess.current = true;
      setSuccess(createdText(number));
      onCreated(number);
    },
  });

  const close = useCallback(() => {
    account.cancel();
    onClose();
  }, [account, onClose]);

  // The focus starts inside the dialog and stays there.
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    box.current?.querySelector<HTMLElement>(".pr-dialog-header button")?.focus();
  }, []);

  return (
    <div className="pr-backdrop" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div
        ref={box}
        className={`pr-dialog is-${mode}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby="pr-dialog-title"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            close();
            return;
          }
          keepTabInside(event, box.current);
        }}
      >
        <header className="pr-dialog-header">
          <IconGitPullRequest size={18} aria-hidden="true" />
          <h2 id="pr-dialog-title">{mode === "review" ? "Pull Requests" : "Nuevo Pull Request"}</h2>
          <HelpTip label="Información sobre Pull Requests">{mode === "review" ? <ReviewHelp /> : <CreateHelp />}</HelpTip>
          <button type="button" className="icon-button" aria-label="Cerrar Pull Requests" title="Cerrar Pull Requests" onClick={close}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="pr-dialog-body">
          {githubRemote === null ? (
            <NoRemote mode={mode} />
          ) : mode === "review" ? (
            <ReviewMode remote={githubRemote} account={account} defaultBranch={defaultBranch} repositoryError={repositoryError} review={review} onOpenUrl={onOpenUrl} />
          ) : signedIn ? (
            <CreateForm remote={githubRemote} form={form} branchName={branchName} isBusy={isBusy} onPublish={onPublish} onClose={close} />
          ) : (
            <SignInCard account={account} onOpenUrl={onOpenUrl} />
          )}
        </div>
        {(success !== null || (signedIn && account.error !== null)) && (
          <footer className="pr-dialog-footer">
            {success !== null && <p className="pr-success">{success}</p>}
            {signedIn && account.error !== null && (
              <p className="pr-error" role="alert">
                {account.error}
              </p>
            )}
          </footer>
        )}
      </div>
    </div>
  );
}
