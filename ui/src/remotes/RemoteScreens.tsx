// The remote manager and the add dialog as one layer of the window: which
// of them shows, the remote selected and the one being edited, and whether
// the add dialog goes back to the manager when it closes.

import { useState } from "react";
import { useDialogNotices } from "../shared/dialogFailure";
import type { OpenExternalLink } from "../shared/links";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { GitRemote } from "../shared/repository";
import type { OverlayScreen } from "../shared/screens";
import { AddRemoteDialog } from "./AddRemoteDialog";
import { RemoteManager } from "./RemoteManager";
import { useRemoteFlows } from "./useRemoteFlows";

export interface RemoteScreensProps {
  /** The window's overlaid screen; this layer shows for "remotes" and "remote-create". */
  screen: OverlayScreen | null;
  setScreen: (screen: OverlayScreen | null) => void;
  repoPath: string | null;
  remotes: readonly GitRemote[];
  /** The workspace's first load has not finished. */
  loading: boolean;
  /** A fetch, pull or push runs. */
  syncRunning: boolean;
  reloadRemotes: () => Promise<unknown>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  openExternalLink: OpenExternalLink;
  openIntegrations: () => void;
  /** A remote to select (a sidebar node's "Administrar remoto"); a new value selects it. */
  focusRemote?: string | null;
}

export function RemoteScreens(props: RemoteScreensProps) {
  const { screen, setScreen } = props;
  const [selected, setSelected] = useState<string | null>(props.focusRemote ?? null);
  const [focused, setFocused] = useState(props.focusRemote ?? null);
  if ((props.focusRemote ?? null) !== focused) {
    setFocused(props.focusRemote ?? null);
    if (props.focusRemote) setSelected(props.focusRemote);
  }
  const [editing, setEditing] = useState<string | null>(null);
  const [fromManager, setFromManager] = useState(false);
  // The manager stays open when a removal fails and says why inside itself; the edit form and
  // the add dialog show their own failures.
  const managerNotices = useDialogNotices(screen === "remotes" && editing === null, props.showMessage, props.showProgress);
  const flows = useRemoteFlows({ repoPath: props.repoPath, reloadRemotes: props.reloadRemotes, showMessage: managerNotices.showMessage, showProgress: managerNotices.showProgress });

  if (screen === "remotes") {
    return (
      <RemoteManager
        remotes={props.remotes}
        loading={props.loading}
        syncRunning={props.syncRunning}
        flows={flows}
        failure={managerNotices.notice}
        selected={selected}
        onSelect={setSelected}
        editing={editing}
        onEdit={setEditing}
        onAdd={() => {
          setFromManager(true);
          setScreen("remote-create");
        }}
        onClose={() => setScreen(null)}
        openExternalLink={props.openExternalLink}
      />
    );
  }
  if (screen === "remote-create") {
    return (
      <AddRemoteDialog
        remotes={props.remotes}
        adding={flows.action?.kind === "add"}
        syncRunning={props.syncRunning || (flows.action !== null && flows.action.kind !== "add")}
        onAdd={async (name, url, pushUrl) => {
          const failure = await flows.add(name, url, pushUrl);
          if (failure === null) {
            // After an addition the manager shows, with the new remote selected.
            setSelected(name);
            setFromManager(false);
            setScreen("remotes");
          }
          return failure;
        }}
        onClose={() => {
          setScreen(fromManager ? "remotes" : null);
          setFromManager(false);
        }}
        openIntegrations={() => {
          setFromManager(false);
          props.openIntegrations();
        }}
      />
    );
  }
  return null;
}
