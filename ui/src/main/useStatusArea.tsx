// The status bar and what feeds it: the repository watcher, the background fetch on the chosen
// interval, the Git check and the application's version.
import { useSyncExternalStore, type ReactNode } from "react";
import { gitEngineStore } from "../desktop";
import type { SessionState, SessionStore } from "../session";
import { autoFetchClient } from "../shared/backend/clients/autoFetch";
import type { ShowMessage } from "../shared/notify";
import { GitStatusButton, StatusBar, useAutoFetch, useGitEnvironment, useShownAutoFetchResults, type AutoFetchInterval, type AutoFetchResults } from "../status-bar";
import { useRepositoryWatcher, WatcherStatusItem } from "../workspace";
import type { useRemoteAction } from "./useRemoteAction";

declare const __APP_VERSION__: string;

export interface StatusAreaInput {
  session: SessionState;
  intervalMinutes: AutoFetchInterval;
  store: SessionStore;
  remote: ReturnType<typeof useRemoteAction>;
  openGitSettings: () => void;
  showMessage: ShowMessage;
  /** The saved workspace has been restored at start (or could not be read). */
  restored: boolean;
}

/** What the Git settings show of the background fetch, and what they call when a new interval is chosen. */
export interface AutoFetchSettings {
  results: AutoFetchResults;
  onIntervalChosen: () => void;
}

export function useStatusArea(input: StatusAreaInput): { statusBar: ReactNode; gitButton: ReactNode; autoFetchSettings: AutoFetchSettings } {
  const { session, remote, store } = input;
  const { active, data } = session;
  // Files of the open repository changed on disk (or, without a watcher, the poll came due): read it again.
  const watchStatus = useRepositoryWatcher(session.newTabId === null && active ? active.root : null, (root) => store.reload(root));
  // No timer before the saved workspace (and with it the interval) is restored.
  const autoFetch = useAutoFetch({
    repository: active,
    upstream: data.branches.find((branch) => branch.current)?.upstream ?? null,
    hasRemote: data.remotes.length > 0,
    intervalMinutes: input.intervalMinutes,
    restored: input.restored,
    reloading: data.loading || session.loading !== null,
    synchronising: remote.running !== null,
    fetch: autoFetchClient.fetch,
    reload: (root) => store.reload(root, { operation: "Pull", lists: ["branches", "remoteBranches", "history", "tags"] }),
    showMessage: input.showMessage,
    // The synchronisation's own quiet fetch: it marks the bar busy and keeps the results.
    quietFetch: { run: () => remote.run("fetch", { quiet: true }), results: remote.automaticFetch },
  });
  // A newly chosen interval clears the error shown until the next background fetch reports.
  const { shown, clearError } = useShownAutoFetchResults(autoFetch.results);
  const gitEnvironment = useGitEnvironment();
  // The settings panel installs Git; the button follows its state.
  const gitEngine = useSyncExternalStore(gitEngineStore().subscribe, gitEngineStore().getState);
  const gitButton = (
    <GitStatusButton check={{ status: gitEnvironment.status, environment: gitEnvironment.environment, installing: gitEngine.installing }} onOpen={input.openGitSettings} />
  );
  const statusBar = (
    <StatusBar
      watcher={<WatcherStatusItem status={watchStatus} />}
      autoFetch={{ intervalMinutes: input.intervalMinutes, hasRemote: data.remotes.length > 0, results: shown }}
      git={gitButton}
      version={__APP_VERSION__}
    />
  );
  return { statusBar, gitButton, autoFetchSettings: { results: shown, onIntervalChosen: clearError } };
}
