import { useCallback, useEffect, useRef, useState } from "react";
import { introductionSeen, markIntroductionSeen, usedBefore } from "./introStorage";
import type { TourStepId } from "./steps";

export type RepositoryStartKind = "open" | "clone" | "create";

/** What the introduction needs to know and to do in the window. */
export interface IntroductionHost {
  /** Only inside the desktop shell is the first start offered. */
  desktop: boolean;
  /** The workspace state and the saved list have loaded and the restore has finished. */
  loaded: boolean;
  savedCount: number;
  tabCount: number;
  hasRepository: boolean;
  /** A repository is being opened, or the chooser's form is open or at work. */
  opening: boolean;
  formOpen: boolean;
  closeOverlay: () => void;
  closeChooser: () => void;
  openChooser: () => void;
  showHistory: () => void;
  showChanges: () => void;
  openRepositoryWithDialog: () => Promise<unknown> | void;
  openForm: (kind: "clone" | "create") => void;
}

export type TourState = TourStepId | "waiting" | null;

/** The first-start introduction: the mode dialog, the quick guide and the tour. */
export function useIntroduction(host: IntroductionHost) {
  const [earlierUse] = useState(usedBefore);
  const [modeOpen, setModeOpen] = useState(false);
  const [guideOpen, setGuideOpen] = useState(false);
  const [tour, setTour] = useState<TourState>(null);
  const [withHome, setWithHome] = useState(false);
  const [checked, setChecked] = useState(false);
  const pendingOpen = useRef(false);
  // A form asked for and not yet seen open.
  const pendingForm = useRef(false);
  // Counts the folder dialogs that ended, so the waiting check runs again.
  const [settled, setSettled] = useState(0);
  const hostRef = useRef(host);
  hostRef.current = host;

  useEffect(() => {
    if (checked || !host.loaded) return;
    setChecked(true);
    if (!host.desktop || introductionSeen()) return;
    if (earlierUse || host.savedCount > 0 || host.tabCount > 0) markIntroductionSeen();
    else setModeOpen(true);
  }, [checked, host.loaded, host.desktop, host.savedCount, host.tabCount, earlierUse]);

  const finishIntroduction = useCallback(() => {
    markIntroductionSeen();
    setModeOpen(false);
    setGuideOpen(false);
    setTour(null);
  }, []);

  const startQuickGuide = useCallback(() => {
    hostRef.current.closeOverlay();
    setTour(null);
    setModeOpen(false);
    setGuideOpen(true);
  }, []);

  const startTour = useCallback(() => {
    const current = hostRef.current;
    current.closeOverlay();
    setModeOpen(false);
    setGuideOpen(false);
    current.closeChooser();
    const home = !current.hasRepository;
    setWithHome(home);
    if (home) setTour("home");
    else {
      current.showHistory();
      setTour("repository");
    }
  }, []);

  const tourNext = useCallback(() => {
    const current = hostRef.current;
    switch (tour) {
      case "home":
        current.openChooser();
        setTour("setup");
        break;
      case "repository":
        setTour("branch");
        break;
      case "branch":
        setTour("branches");
        break;
      case "branches":
        current.showHistory();
        setTour("history");
        break;
      case "history":
        current.showChanges();
        setTour("changes");
        break;
      case "changes":
        setTour("commit");
        break;
      case "commit":
        finishIntroduction();
        break;
      default:
        break;
    }
  }, [tour, finishIntroduction]);

  const tourBack = useCallback(() => {
    const back: Partial<Record<TourStepId, TourStepId>> = { branch: "repository", branches: "branch", history: "branches", changes: "history", commit: "changes" };
    if (tour === null || tour === "waiting" || !back[tour]) return;
    if (tour === "changes") hostRef.current.showHistory();
    setTour(back[tour]);
  }, [tour]);

  const tourChoose = useCallback((kind: RepositoryStartKind) => {
    setTour("waiting");
    const current = hostRef.current;
    if (kind !== "open") {
      pendingForm.current = true;
      current.openForm(kind);
      return;
    }
    pendingOpen.current = true;
    void Promise.resolve(current.openRepositoryWithDialog()).finally(() => {
      pendingOpen.current = false;
      // The dialog closed: the effect below decides where the tour goes on.
      setSettled((count) => count + 1);
    });
  }, []);

  useEffect(() => {
    if (tour !== "waiting") return;
    const current = hostRef.current;
    if (host.formOpen) pendingForm.current = false;
    if (host.hasRepository) {
      pendingForm.current = false;
      current.closeOverlay();
      current.closeChooser();
      current.showHistory();
      setTour("repository");
    } else if (!pendingOpen.current && !pendingForm.current && !host.opening && !host.formOpen) {
      setTour("setup");
    }
  }, [tour, host.hasRepository, host.opening, host.formOpen, settled]);

  return {
    checked,
    modeOpen,
    guideOpen,
    tour,
    withHome,
    /** The window's own shortcuts are off while any introduction is shown. */
    shown: modeOpen || guideOpen || tour !== null,
    finishIntroduction,
    startQuickGuide,
    startTour,
    tourNext,
    tourBack,
    tourChoose,
  };
}

export type Introduction = ReturnType<typeof useIntroduction>;
