// The window's top bar (brand, tabs and their menu, notification centre, settings) and the
// repository chooser that opens, creates or clones a repository in a new tab.
import type { ReactNode } from "react";
import { TabStrip, TopBar } from "../frame";
import { Mascot } from "../guides";
import { RepositoryChooser, type CloneRequest } from "../home";
import { NotificationCenter, type Notifications } from "../notifications";
import type { SessionState, SessionStore } from "../session";
import { errorMessage } from "../shared/backend";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import type { OpenExternalLink } from "../shared/links";
import { failureOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import { sameRepositoryPath } from "../shared/repository";
import { RepositoryFormModal } from "./RepositoryFormModal";
import { TabMenu } from "./TabMenu";
import type { WindowActions } from "./useWindowActions";
import type { WindowLayers } from "./useWindowLayers";

export interface WindowChromeProps {
  session: SessionState;
  store: SessionStore;
  layers: WindowLayers;
  actions: WindowActions;
  notifications: Notifications;
  settingsOpen: boolean;
  runClone: (request: CloneRequest) => Promise<void>;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  openExternalLink: OpenExternalLink;
}

export function WindowChrome(props: WindowChromeProps): ReactNode {
  const { session, store, layers, actions, notifications, settingsOpen, showMessage, showProgress, openExternalLink } = props;
  const { active, tabs, switching } = session;
  const reportFailure = (error: unknown) => showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
  const activeTabRoot =
    session.newTabId ??
    (active ? tabs.find((tab) => tab.kind === "repository" && sameRepositoryPath(tab.root, active.root))?.root ?? null : session.unavailable?.root ?? null);
  return (
    <>
        <TopBar
          home={active === null}
          settingsOpen={settingsOpen}
          onBrand={actions.goHome}
          onPalette={() => layers.setPaletteOpen(true)}
          onSettings={() => (settingsOpen ? layers.setOverlay(null) : actions.openSettings())}
          tabStrip={
            <TabStrip
              tabs={tabs}
              activeRoot={activeTabRoot}
              switching={switching}
              newTabDisabled={layers.formBusy}
              onSwitch={(tab) => void store.switchTo(tab)}
              onClose={(tab) => actions.closeTabs(tab)}
              onNewTab={() => actions.openNewTab("choose")}
              onMove={store.moveTab}
              onMenu={(tab, x, y) => layers.setTabMenu({ tab, x, y })}
            />
          }
          notificationCenter={
            <NotificationCenter
              entries={notifications.entries}
              open={layers.centreOpen}
              onOpenChange={layers.setCentreOpen}
              onMarkRead={notifications.markRead}
              onMarkAllRead={notifications.markAllRead}
              onDismiss={notifications.dismissEntry}
              onClearHistory={notifications.clearHistory}
              onRunAction={(entry) => void actions.runNotificationAction(entry)}
            />
          }
        />

        {layers.chooserOpen && (
          <ErrorBoundary area="chooser">
            <RepositoryChooser
              mascotSlot={<Mascot key={session.newTabId} scene="repository" />}
              switching={switching}
              formBusy={layers.formBusy}
              onBack={actions.leaveChooser}
              onOpenRepository={() => void actions.openRepositoryWithDialog()}
              onOpenForm={(mode) => layers.setForm(mode)}
            >
              <RepositoryFormModal
                form={layers.form}
                switching={switching}
                busy={layers.formBusy}
                onBusyChange={layers.setFormBusy}
                onClose={() => layers.setForm(null)}
                onCreated={(root) => void store.openInTab(root).catch(reportFailure)}
                showMessage={showMessage}
                showProgress={showProgress}
                runClone={props.runClone}
                onOpenIntegrations={() => actions.openSettings("integrations")}
                openLink={(url, label) => void openExternalLink(url, label)}
              />
            </RepositoryChooser>
          </ErrorBoundary>
        )}

        {layers.tabMenu && (
          <TabMenu
            tab={layers.tabMenu.tab}
            x={layers.tabMenu.x}
            y={layers.tabMenu.y}
            tabs={tabs}
            onClose={() => layers.setTabMenu(null)}
            onCloseTab={(tab) => actions.closeTabs(tab)}
            onCloseOthers={(tab) => actions.closeTabs(tab, "others")}
            onCloseRight={(tab) => actions.closeTabs(tab, "right")}
            showMessage={showMessage}
            openExternalLink={openExternalLink}
            onOpenTools={() => actions.openSettings("tools")}
          />
        )}
    </>
  );
}
