// The branch area of a repository workspace: the rows of the sidebar's Local and
// Remote sections, their menus, and the layers the branch actions show (the
// branch manager, the rename dialog and the branch-switch overlay).

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { GitBranch, GitRemote } from "../shared/backend/clients/branches";
import { useConfirmAction } from "../shared/confirm";
import { useDialogNotices } from "../shared/dialogFailure";
import { ContextMenu } from "../shared/menu/ContextMenu";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import { anyBranchActivity, branchActionState } from "./actionState";
import { createBranchActions, type BranchActionsHost, type BranchChange } from "./branchActions";
import { localBranchMenu, menuItems, remoteBranchMenu, type BranchFlows, type BranchMenuContext } from "./branchMenus";
import { localBranchRows, remoteBranchRows } from "./branchTree";
import { BranchesView } from "./BranchesView";
import { BranchManagerDialog } from "./BranchManagerDialog";
import { BranchSwitchOverlay } from "./BranchSwitchOverlay";
import { BranchTreeRows } from "./BranchTreeRows";
import { RenameBranchDialog } from "./RenameBranchDialog";
import "./branches.css";

export interface BranchAreaInput {
  repoPath: string | null;
  /** The status's branch text, which stands in when no branch record is current. */
  statusBranch: string | null;
  branches: readonly GitBranch[];
  remoteBranches: readonly string[];
  remotes: readonly GitRemote[];
  /** The branches linked worktrees have checked out; null while the worktrees load. */
  worktreeBranches?: ReadonlySet<string> | null;
  firstLoad: boolean;
  loading: boolean;
  /** The branch manager is shown. */
  managerOpen: boolean;
  openManager: () => void;
  closeManager: () => void;
  /** Closes the window's other open dialog or panel before a checkout. */
  closePanels?: () => void;
  /** Reads the status and the lists `change` touched again. */
  reload: (change: BranchChange) => Promise<unknown>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  clearMessages: () => void;
  clearSelections?: () => void;
  /** A fetch, pull, push or publish runs. */
  syncRunning: boolean;
  comparisonLoading: boolean;
  mergeBusy?: boolean;
  rebaseBusy?: boolean;
  flows: BranchFlows;
  /** A local branch was dropped on another one. */
  onDropBranch?: (source: string, target: string) => void;
}

interface OpenMenu {
  kind: "local" | "remote";
  name: string;
  x: number;
  y: number;
}

export function useBranchArea(input: BranchAreaInput) {
  const { repoPath, branches, remoteBranches, remotes, flows, openManager, closeManager, closePanels } = input;
  const confirm = useConfirmAction();
  const state = useSyncExternalStore(branchActionState.subscribe, () => branchActionState.get(repoPath));
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const currentBranch = branches.find((branch) => branch.current)?.name ?? (input.statusBranch || null);

  const host: BranchActionsHost = {
    repoPath,
    currentBranch,
    branches,
    remoteBranches,
    reload: input.reload,
    showMessage: input.showMessage,
    showProgress: input.showProgress,
    clearMessages: input.clearMessages,
    confirm,
    closePanels: () => {
      setMenu(null);
      setRenaming(null);
      if (input.managerOpen) closeManager();
      closePanels?.();
    },
    clearSelections: input.clearSelections,
  };
  const actions = createBranchActions(host);
  // The manager and the rename dialog stay open when their command fails, over the place the
  // window's card would take: each shows its own commands' failures inside itself. A checkout
  // closes the manager first, as it starts, and reports in the window.
  const managerNotices = useDialogNotices(input.managerOpen, input.showMessage, input.showProgress);
  const managerActions = createBranchActions({ ...host, showMessage: managerNotices.showMessage, showProgress: managerNotices.showProgress });
  const renameNotices = useDialogNotices(renaming !== null, input.showMessage, input.showProgress);
  const renameActions = createBranchActions({ ...host, showMessage: renameNotices.showMessage, showProgress: renameNotices.showProgress });

  /** Sets the start point and opens the branch manager. */
  const createFrom = (startPoint: string) => {
    actions.setStartPoint(startPoint);
    setRenaming(null);
    openManager();
  };
  // The start point lives while the manager is open: closing it, or another layer taking its place, clears it.
  const managerOpen = input.managerOpen;
  useEffect(() => {
    if (!managerOpen && repoPath !== null && branchActionState.get(repoPath).startPoint !== null) branchActionState.update(repoPath, { startPoint: null });
  }, [managerOpen, repoPath]);
  const closeManagerAndStart = () => {
    actions.setStartPoint(null);
    closeManager();
  };

  const toggle = useCallback(
    (key: string) =>
      setCollapsed((current) => {
        const next = new Set(current);
        if (!next.delete(key)) next.add(key);
        return next;
      }),
    [],
  );
  const localRows = useMemo(() => localBranchRows(branches, collapsed), [branches, collapsed]);
  const remoteRows = useMemo(() => remoteBranchRows(remoteBranches, remotes, collapsed), [remoteBranches, remotes, collapsed]);
  const closeMenu = useCallback(() => setMenu(null), []);
  const openMenu = useCallback((kind: "local" | "remote", name: string, x: number, y: number) => setMenu({ kind, name, x, y }), []);
  const { checkout, checkoutRemote } = actions;

  const menuContext: BranchMenuContext = {
    state,
    actions,
    flows,
    branches,
    remoteBranches,
    remotes,
    currentBranch,
    syncRunning: input.syncRunning,
    comparisonLoading: input.comparisonLoading,
    mergeBusy: input.mergeBusy ?? false,
    rebaseBusy: input.rebaseBusy ?? false,
    worktreeBranches: input.worktreeBranches === undefined ? new Set() : input.worktreeBranches,
    createFrom,
    openRename: setRenaming,
    unavailable: (message) => input.showMessage(message, "error"),
  };

  // The rows' handlers keep their identity across renders, so the trees (thousands of rows in
  // large repositories) are drawn again only when their rows or their state change.
  const handlers = useRef({ checkout, checkoutRemote, drop: input.onDropBranch, manageRemote: flows.manageRemote });
  useLayoutEffect(() => {
    handlers.current = { checkout, checkoutRemote, drop: input.onDropBranch, manageRemote: flows.manageRemote };
  });
  const onLocal = useCallback((name: string) => void handlers.current.checkout(name), []);
  const onRemote = useCallback((name: string) => void handlers.current.checkoutRemote(name), []);
  const onDropBranch = useCallback((source: string, target: string) => handlers.current.drop?.(source, target), []);
  const onManageRemote = useCallback((remote: string) => handlers.current.manageRemote?.(remote), []);
  const rowsProps = {
    state,
    currentBranch,
    syncRunning: input.syncRunning,
    onToggle: toggle,
    onLocal,
    onRemote,
    onMenu: openMenu,
    onCloseMenu: closeMenu,
    onDropBranch: input.onDropBranch ? onDropBranch : undefined,
    onManageRemote: flows.manageRemote ? onManageRemote : undefined,
  };

  const menuBranch = menu?.kind === "local" ? branches.find((branch) => branch.name === menu.name) : undefined;
  const overlays = (
    <>
      {menu && (menu.kind === "remote" || menuBranch) && (
        <ContextMenu
          label={menu.kind === "local" ? "Rama base" : "Rama remota"}
          subtitle={menu.name}
          x={menu.x}
          y={menu.y}
          items={menuItems(menuBranch ? localBranchMenu(menuBranch, menuContext) : remoteBranchMenu(menu.name, menuContext))}
          onClose={closeMenu}
          closeOnOutsideClick
        />
      )}
      {input.managerOpen && repoPath !== null && (
        <BranchManagerDialog
          branches={branches}
          currentBranch={currentBranch}
          firstLoad={input.firstLoad}
          loading={input.loading}
          state={state}
          actions={managerActions}
          failure={managerNotices.notice}
          onClose={closeManagerAndStart}
        />
      )}
      {renaming !== null && (
        <RenameBranchDialog
          branch={renaming}
          busy={state.branchKey === `rename:${renaming}`}
          blocked={state.branchKey !== null}
          failure={renameNotices.notice}
          onSubmit={(name) => renameActions.rename(renaming, name)}
          onClose={() => setRenaming(null)}
        />
      )}
      {state.overlay && <BranchSwitchOverlay overlay={state.overlay} />}
    </>
  );

  return {
    /** The Local section's rows. */
    localRows: <BranchTreeRows rows={localRows} {...rowsProps} />,
    /** The Remote section's rows. */
    remoteRows: <BranchTreeRows rows={remoteRows} {...rowsProps} />,
    overlays,
    /** The workspace's "branches" view. */
    view:
      repoPath === null ? null : (
        <BranchesView branches={branches} currentBranch={currentBranch} firstLoad={input.firstLoad} loading={input.loading} state={state} actions={actions} />
      ),
    actions,
    /** A branch or remote branch action runs, or a checkout's overlay is shown. */
    busy: anyBranchActivity(state),
    createFrom,
    closeManager: closeManagerAndStart,
  };
}

export type BranchArea = ReturnType<typeof useBranchArea>;
