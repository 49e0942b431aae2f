import { useEffect, useRef } from "react";
import { Mascot } from "../shared/mascot";

export interface LoadingOverlayState {
  kind: "repository" | "clone" | "branch";
  name: string;
  stage: string;
  from?: string;
}

export function overlayTexts(state: LoadingOverlayState): { heading: string; status: string } {
  if (state.kind === "branch") {
    return {
      heading: "Cambiando de rama",
      status: state.stage === "checkout" ? "Actualizando la rama de trabajo…" : "Preparando archivos e historial…",
    };
  }
  const heading =
    state.kind === "clone" ? (state.stage === "receive" ? "Clonando repositorio" : "Preparando tu repositorio") : "Abriendo repositorio";
  const status =
    state.kind === "clone" && state.stage === "receive"
      ? "Recibiendo objetos del remoto…"
      : state.stage === "inspect"
        ? "Leyendo el estado local…"
        : "Preparando ramas e historial…";
  return { heading, status };
}

/** The modal shown while a repository is opened, cloned or its branch switched. */
export function RepositoryLoadingOverlay({ state }: { state: LoadingOverlayState }) {
  const dialog = useRef<HTMLDivElement>(null);
  const { heading, status } = overlayTexts(state);
  const ready = state.kind === "clone" && state.stage !== "receive";
  const scene = state.kind === "branch" ? "branch" : state.kind === "clone" ? "cloning" : "repository";
  useEffect(() => {
    dialog.current?.focus();
  }, []);
  return (
    <div className="loading-overlay">
      <div
        ref={dialog}
        className="loading-overlay-card"
        role="dialog"
        aria-modal="true"
        aria-labelledby="loading-overlay-title"
        tabIndex={-1}
        onKeyDown={(event) => {
          if (event.key === "Escape" || event.key === "Tab") {
            event.preventDefault();
            event.stopPropagation();
          }
        }}
      >
        <div className="loading-orbits" data-scene={scene} data-ready={ready}>
          <span className="loading-orbit is-outer" />
          <span className="loading-orbit is-inner" />
          <Mascot scene={scene} ready={ready} className="loading-mascot" />
        </div>
        <p className="loading-product">Tarnwick</p>
        <h2 id="loading-overlay-title">{heading}</h2>
        <p className="loading-target">
          {state.kind === "branch" ? `${state.from || "HEAD"} → ${state.name}` : state.name}
        </p>
        <p className="loading-status" aria-live="polite">
          {status}
        </p>
      </div>
    </div>
  );
}
