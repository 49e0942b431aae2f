// The pull-request area of the window: the sidebar section and the dialog
// (loaded on first use), over the GitHub remote of the active repository.

import { lazy, Suspense, useCallback, useMemo, useState, type ReactNode } from "react";
import { detectGitHubRemote, loadPullRequestDialog, usePullRequestSection, type PullRequestSectionParts } from "../pull-requests";
import type { SessionState } from "../session";
import type { OpenExternalLink } from "../shared/links";
import type { useRemoteAction } from "./useRemoteAction";
import type { WindowLayers } from "./useWindowLayers";

const PullRequestDialog = lazy(loadPullRequestDialog);

export interface PullRequestAreaInput {
  session: SessionState;
  layers: WindowLayers;
  remote: ReturnType<typeof useRemoteAction>;
  /** The section is expanded in the sidebar. */
  expanded: boolean;
  openExternalLink: OpenExternalLink;
}

export interface PullRequestArea {
  section: PullRequestSectionParts;
  dialog: ReactNode;
}

export function usePullRequestArea({ session, layers, remote, expanded, openExternalLink }: PullRequestAreaInput): PullRequestArea {
  const { active, data } = session;
  const { overlay, setOverlay } = layers;
  const [initialNumber, setInitialNumber] = useState<number | null>(null);
  const githubRemote = useMemo(() => detectGitHubRemote(data.remotes), [data.remotes]);
  const currentBranch = data.branches.find((branch) => branch.current) ?? null;
  const branchName = currentBranch?.name ?? active?.branch ?? "";

  const openReview = useCallback(
    (number: number | null) => {
      setInitialNumber(number);
      setOverlay("pull-requests");
    },
    [setOverlay],
  );
  const openCreate = useCallback(() => {
    setInitialNumber(null);
    setOverlay("pull-request-create");
  }, [setOverlay]);

  const section = usePullRequestSection({ githubRemote, expanded: active !== null && expanded, openReview, openCreate });
  const mode = overlay === "pull-request-create" ? "create" : overlay === "pull-requests" ? "review" : null;
  const { publishBranchFlow } = remote;
  const publish = currentBranch && githubRemote ? () => void publishBranchFlow(currentBranch, githubRemote.remoteName) : undefined;

  const dialog =
    active && mode ? (
      <Suspense
        fallback={
          <div className="pr-opening" role="status">
            Abriendo el espacio de Pull Requests…
          </div>
        }
      >
        <PullRequestDialog
          key={active.root}
          mode={mode}
          isOpen
          branchName={branchName}
          currentBranch={currentBranch}
          githubRemote={githubRemote}
          initialPullRequestNumber={mode === "review" ? initialNumber : null}
          isBusy={remote.running !== null || remote.marker !== null}
          onClose={() => {
            setInitialNumber(null);
            setOverlay(null);
          }}
          onCreated={openReview}
          onOpenUrl={(url, label) => void openExternalLink(url, label)}
          onPublish={publish}
        />
      </Suspense>
    ) : null;

  return { section, dialog };
}
