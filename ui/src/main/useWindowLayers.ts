// The layers of the main window above the workspace or the home view: the
// overlaid screen, the repository chooser and its form, the palette, the
// notification centre, a tab's menu and the conflict editor's file.

import { useMemo, useState } from "react";
import type { SettingsSectionId } from "../settings";
import type { RepositoryTab } from "../shared/repository";
import type { OverlayScreen } from "../shared/screens";
import type { PreferredCommit } from "../worktrees";

export type RepositoryForm = "clone" | "create";

export interface TabMenuState {
  tab: RepositoryTab;
  x: number;
  y: number;
}

/** What the worktree manager opens on: a branch ("Crear worktree desde {}") or a commit. */
export interface WorktreeChoice {
  branch?: string;
  commit?: PreferredCommit;
}

export function useWindowLayers() {
  const [overlay, setOverlayState] = useState<OverlayScreen | null>(null);
  const [worktreeChoice, setWorktreeChoice] = useState<WorktreeChoice | null>(null);
  const [chooserOpen, setChooserOpen] = useState(false);
  const [form, setForm] = useState<RepositoryForm | null>(null);
  const [formBusy, setFormBusy] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [centreOpen, setCentreOpen] = useState(false);
  const [tabMenu, setTabMenu] = useState<TabMenuState | null>(null);
  // The conflicted file shown in the conflict editor, if any.
  const [conflictPath, setConflictPath] = useState<string | null>(null);
  const [settingsSection, setSettingsSection] = useState<SettingsSectionId>("appearance");

  const actions = useMemo(
    () => ({
      /** Shows a screen (or none); the worktree manager then opens without a choice. */
      setOverlay: (next: OverlayScreen | null) => {
        setWorktreeChoice(null);
        setOverlayState(next);
      },
      /** Opens the worktree manager on a branch or a commit. */
      openWorktrees: (choice: WorktreeChoice) => {
        setWorktreeChoice(choice);
        setOverlayState("worktrees");
      },
      setChooserOpen,
      setForm,
      setFormBusy,
      setPaletteOpen,
      setCentreOpen,
      setTabMenu,
      setConflictPath,
      setSettingsSection,
      /** Closes the chooser and its form. */
      closeChooser: () => {
        setChooserOpen(false);
        setForm(null);
      },
      /** Shows the chooser of a new tab with the form of `mode` ("choose": none). */
      openChooser: (mode: "choose" | RepositoryForm) => {
        setChooserOpen(true);
        setForm(mode === "choose" ? null : mode);
        setTabMenu(null);
      },
    }),
    [],
  );

  return { overlay, worktreeChoice, chooserOpen, form, formBusy, paletteOpen, centreOpen, tabMenu, conflictPath, settingsSection, ...actions };
}

export type WindowLayers = ReturnType<typeof useWindowLayers>;
