import { useCallback, useEffect, useRef, useState } from "react";
import { BrandMark } from "../brand";
import { invoke, isDesktopShell } from "../shared/bridge";

// The splash of the small start-up window. Once the intro has played (or the
// user skips it) it reports to the backend that this window is ready; the
// backend then shows the main window and closes this one.

/** The intro animation whose end means the intro is over. */
export const INTRO_END_ANIMATION = "twq-start-upper";

/** Latest moment to report readiness when the intro end never arrives. */
export const STARTUP_READY_DEADLINE_MS = 3600;

export const REDUCED_MOTION_QUERY = "(prefers-reduced-motion: reduce)";

export function StartupScreen() {
  // Set while a report is in flight or after it succeeded; not rendered.
  const requested = useRef(false);
  const [failed, setFailed] = useState(false);

  const requestStartupReady = useCallback(() => {
    if (requested.current || !isDesktopShell()) {
      return;
    }
    requested.current = true;
    setFailed(false);
    invoke("startup_ready").then(
      () => undefined,
      () => {
        requested.current = false;
        setFailed(true);
      },
    );
  }, []);

  useEffect(() => {
    const onAnimationEnd = (event: AnimationEvent) => {
      if (event.animationName === INTRO_END_ANIMATION) {
        requestStartupReady();
      }
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        requestStartupReady();
      }
    };
    const reducedMotion = window.matchMedia(REDUCED_MOTION_QUERY);
    const onMotionPreference = (event: MediaQueryListEvent) => {
      if (event.matches) {
        requestStartupReady();
      }
    };

    document.addEventListener("animationend", onAnimationEnd);
    window.addEventListener("keydown", onKeyDown);
    reducedMotion.addEventListener("change", onMotionPreference);
    const deadline = window.setTimeout(requestStartupReady, STARTUP_READY_DEADLINE_MS);
    if (reducedMotion.matches) {
      requestStartupReady();
    }

    return () => {
      document.removeEventListener("animationend", onAnimationEnd);
      window.removeEventListener("keydown", onKeyDown);
      reducedMotion.removeEventListener("change", onMotionPreference);
      window.clearTimeout(deadline);
    };
  }, [requestStartupReady]);

  return (
    <main
      className="desktop-startup"
      data-testid="desktop-startup"
      aria-label="Bienvenida a Tarnwick"
    >
      <button
        type="button"
        className="desktop-startup-close"
        aria-label="Omitir animación y abrir Tarnwick"
        onClick={requestStartupReady}
      >
        <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" focusable="false">
          <path
            d="M4 4l8 8M12 4l-8 8"
            fill="none"
            stroke="currentColor"
            strokeWidth="1.5"
            strokeLinecap="round"
          />
        </svg>
      </button>
      <div className="desktop-startup-brand">
        <BrandMark intro />
      </div>
      <p className="desktop-startup-tagline">Tu Git, bajo tu control.</p>
      {failed ? (
        <button type="button" className="desktop-startup-retry" onClick={requestStartupReady}>
          Reintentar abrir Tarnwick
        </button>
      ) : (
        <p className="desktop-startup-status" role="status">
          Abriendo Tarnwick…
        </p>
      )}
    </main>
  );
}
