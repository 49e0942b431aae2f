// The remote and worktree managers over the active repository's workspace.
import type { RepositoryData, SessionStore } from "../session";
import { RemoteScreens } from "../remotes";
import type { OpenExternalLink } from "../shared/links";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { RepositoryStatus } from "../shared/repository";
import { WorktreeManager } from "../worktrees";
import type { WindowLayers } from "./useWindowLayers";

export interface ManagerLayersProps {
  active: RepositoryStatus;
  data: RepositoryData;
  layers: WindowLayers;
  store: SessionStore;
  syncRunning: boolean;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  openExternalLink: OpenExternalLink;
  openIntegrations: () => void;
  /** The remote the remote manager selects when it opens (a branch menu's "Administrar remoto {}"). */
  focusRemote?: string | null;
}

export function ManagerLayers({ active, data, layers, store, syncRunning, showMessage, showProgress, openExternalLink, openIntegrations, focusRemote }: ManagerLayersProps) {
  return (
    <>
      <RemoteScreens
        key={active.root}
        screen={layers.overlay}
        setScreen={layers.setOverlay}
        repoPath={active.root}
        remotes={data.remotes}
        loading={data.firstLoad}
        syncRunning={syncRunning}
        reloadRemotes={() => store.reload(active.root, { lists: ["remotes", "remoteBranches"] })}
        showMessage={showMessage}
        showProgress={showProgress}
        openExternalLink={openExternalLink}
        openIntegrations={openIntegrations}
        focusRemote={focusRemote ?? null}
      />
      {layers.overlay === "worktrees" && (
        <WorktreeManager
          key={active.root}
          repoPath={active.root}
          repoName={active.name}
          branches={data.branches}
          preferredBranch={layers.worktreeChoice?.branch ?? null}
          preferredCommit={layers.worktreeChoice?.commit ?? null}
          session={store}
          onClose={() => layers.setOverlay(null)}
          showMessage={showMessage}
          showProgress={showProgress}
        />
      )}
    </>
  );
}
