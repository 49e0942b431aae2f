import type { ReactNode } from "react";
import { AppearanceSection, type AppearanceControls } from "../appearance";
import { ExternalEditorPanel, GitEnginePanel } from "../desktop";
import type { FramePreferences } from "../frame";
import { LazyUserManual } from "../guides";
import type { OpenExternalLink } from "../shared/links";
import { UpdatesSection, type AppUpdater } from "../updates";
import { GitSection, QuickStartCard, TerminalShellPanel, type SettingsSectionId } from "../settings";
import type { AutoFetchSettings } from "./useStatusArea";

/** The content of each settings section. */
export function settingsContent(input: {
  identitySettings: ReactNode;
  appearance: AppearanceControls["appearance"];
  setAppearance: AppearanceControls["setAppearance"];
  prefs: FramePreferences;
  setPreference: (change: Partial<FramePreferences>) => void;
  /** The background fetch's results and the reset a newly chosen interval makes. */
  autoFetch?: AutoFetchSettings;
  /** Opens the Git project's installation guide. */
  openExternalLink?: OpenExternalLink;
  /** Repeat the first-start introductions. */
  startQuickGuide?: () => void;
  startTour?: () => void;
  /** The update state the "updates" section shows. */
  updater?: AppUpdater;
}): Record<SettingsSectionId, ReactNode> {
  const { prefs, setPreference } = input;
  return {
    profiles: input.identitySettings,
    integrations: null,
    appearance: <AppearanceSection appearance={input.appearance} onChange={input.setAppearance} />,
    git: (
      <GitSection
        values={prefs}
        onChange={setPreference}
        autoFetch={input.autoFetch?.results ?? { error: null, lastSuccessAt: null }}
        onAutoFetchIntervalChosen={input.autoFetch?.onIntervalChosen ?? (() => undefined)}
        environmentSlot={<GitEnginePanel openExternalLink={input.openExternalLink} />}
        mergeStrategySlot={<div className="settings-slot" data-slot="merge-strategy" />}
      />
    ),
    tools: (
      <>
        <ExternalEditorPanel />
        <TerminalShellPanel shellId={prefs.terminalShellId} onChange={(terminalShellId) => setPreference({ terminalShellId })} />
      </>
    ),
    updates: input.updater ? <UpdatesSection updater={input.updater} /> : <div className="settings-slot" data-slot="updates" />,
    help: (
      <>
        <QuickStartCard onQuickStart={input.startQuickGuide} onTour={input.startTour} />
        <LazyUserManual />
      </>
    ),
  };
}
