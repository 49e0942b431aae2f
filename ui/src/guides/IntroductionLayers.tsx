import { useEffect } from "react";
import { ModeDialog } from "./ModeDialog";
import { QuickGuide } from "./QuickGuide";
import { TourLayer } from "./TourLayer";
import type { Introduction } from "./useIntroduction";
import "./guides.css";

/** Keys with a modifier are the window's shortcuts; they wait while an introduction is shown. */
function isShortcut(event: KeyboardEvent): boolean {
  return event.ctrlKey || event.metaKey || event.altKey || /^F\d+$/.test(event.key);
}

/** The first-start introductions shown over the window, and the shortcuts held back meanwhile. */
export function IntroductionLayers({ introduction }: { introduction: Introduction }) {
  const { shown, modeOpen, guideOpen, tour, withHome } = introduction;

  useEffect(() => {
    if (!shown) return;
    const hold = (event: KeyboardEvent) => {
      if (isShortcut(event)) event.stopPropagation();
    };
    window.addEventListener("keydown", hold, true);
    return () => window.removeEventListener("keydown", hold, true);
  }, [shown]);

  return (
    <>
      {introduction.checked && <span hidden data-introduction-checked="" />}
      {modeOpen && <ModeDialog onFinish={introduction.finishIntroduction} onQuickGuide={introduction.startQuickGuide} onTour={introduction.startTour} />}
      {guideOpen && <QuickGuide onFinish={introduction.finishIntroduction} />}
      {tour !== null && tour !== "waiting" && (
        <TourLayer
          step={tour}
          withHome={withHome}
          onNext={introduction.tourNext}
          onBack={introduction.tourBack}
          onChoose={introduction.tourChoose}
          onFinish={introduction.finishIntroduction}
        />
      )}
    </>
  );
}
