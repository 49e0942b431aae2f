import { IconArrowRight, IconCheck, IconCloudDownload, IconFolderOpen, IconPlus, IconX } from "@tabler/icons-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Mascot } from "../shared/mascot";
import { zoomFactor } from "../shared/zoom";
import { boxChanged, cardPlace, scrimPath, spotlightBox, type Box, type CardPlace } from "./spotlight";
import { BACK_STEPS, tourSequence, type TourStepId } from "./steps";
import type { RepositoryStartKind } from "./useIntroduction";

const CARD_WIDTH = 410;

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

/**
 * The window's size in the shell's own pixels: the layer lies inside the zoomed shell, where
 * its boxes are placed, while the window and getBoundingClientRect() count window pixels.
 */
function shellView() {
  const zoom = zoomFactor();
  return { width: window.innerWidth / zoom, height: window.innerHeight / zoom };
}

/** An element's box in the shell's own pixels. */
function shellBox(element: HTMLElement): Box {
  const zoom = zoomFactor();
  const box = element.getBoundingClientRect();
  return { left: box.left / zoom, top: box.top / zoom, width: box.width / zoom, height: box.height / zoom };
}

/**
 * Follows the target's box, and the boxes of what the step's card must leave in sight (the
 * elements marked `data-tour-keep` with the step's name): measured again on resizes and scrolls,
 * once per frame at most.
 */
function useSpotlight(target: string, step: TourStepId): { spot: Box | null; keep: readonly Box[] } {
  const [spot, setSpot] = useState<Box | null>(null);
  const [keep, setKeep] = useState<readonly Box[]>([]);
  useLayoutEffect(() => {
    const element = document.querySelector<HTMLElement>(`[data-tour="${target}"]`);
    let frame = 0;
    const measure = () => {
      frame = 0;
      const found = element?.isConnected ? shellBox(element) : null;
      const view = shellView();
      const next = found && found.width > 0 && found.height > 0 ? spotlightBox(found, view.width, view.height) : null;
      setSpot((current) => (boxChanged(current, next) ? next : current));
      const parts = Array.from(document.querySelectorAll<HTMLElement>(`[data-tour-keep~="${step}"]`), shellBox).filter((box) => box.width > 0 && box.height > 0);
      setKeep((current) => (current.length === parts.length && current.every((box, index) => !boxChanged(box, parts[index])) ? current : parts));
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    element?.scrollIntoView?.({ block: "nearest", inline: "nearest", behavior: prefersReducedMotion() ? "auto" : "smooth" });
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(schedule) : null;
    if (element) observer?.observe(element);
    window.addEventListener("resize", schedule);
    window.addEventListener("scroll", schedule, true);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      observer?.disconnect();
      window.removeEventListener("resize", schedule);
      window.removeEventListener("scroll", schedule, true);
    };
  }, [target, step]);
  return { spot, keep };
}

export interface TourLayerProps {
  step: TourStepId;
  withHome: boolean;
  onNext: () => void;
  onBack: () => void;
  onChoose: (kind: RepositoryStartKind) => void;
  onFinish: () => void;
}

/** The tour over the whole window: the lit control, a scrim that takes every click, and the card. */
export function TourLayer({ step: id, withHome, onNext, onBack, onChoose, onFinish }: TourLayerProps) {
  const sequence = tourSequence(withHome);
  const position = Math.max(0, sequence.findIndex((entry) => entry.id === id));
  const step = sequence[position];
  const { spot, keep } = useSpotlight(step.target, step.id);
  const card = useRef<HTMLDivElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  const [view, setView] = useState(shellView);
  const ownWidth = Math.min(CARD_WIDTH, view.width - 32);
  const [place, setPlace] = useState<CardPlace>(() => cardPlace(null, { width: ownWidth, heightAt: () => 240 }, view.width, view.height));

  useEffect(() => {
    const onResize = () => setView(shellView());
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  // The card's height at each width it may take is measured on the card itself, laid out at
  // that width for the moment, before the page is painted.
  useLayoutEffect(() => {
    const element = card.current;
    if (!element) return;
    const zoom = zoomFactor();
    const given = element.style.width;
    const heights = new Map<number, number>();
    const heightAt = (width: number) => {
      let height = heights.get(width);
      if (height === undefined) {
        element.style.width = `${width}px`;
        height = element.getBoundingClientRect().height / zoom;
        heights.set(width, height);
      }
      return height > 0 ? height : 240;
    };
    const next = cardPlace(spot, { width: ownWidth, heightAt }, view.width, view.height, keep);
    element.style.width = given;
    setPlace((current) => (Math.abs(current.left - next.left) < 0.5 && Math.abs(current.top - next.top) < 0.5 && Math.abs(current.width - next.width) < 0.5 ? current : next));
  }, [id, view, spot, keep, ownWidth]);

  useEffect(() => {
    close.current?.focus();
  }, [id]);

  // Escape leaves; Tab stays among the card's buttons.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        onFinish();
      } else if (event.key === "Tab") {
        const buttons = Array.from(card.current?.querySelectorAll<HTMLButtonElement>("button:not(:disabled)") ?? []);
        if (buttons.length === 0) return;
        event.preventDefault();
        event.stopPropagation();
        const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
        const next = event.shiftKey ? (at <= 0 ? buttons.length - 1 : at - 1) : (at + 1) % buttons.length;
        buttons[next].focus();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [onFinish]);

  const number = String(position + 1).padStart(2, "0");
  const total = String(sequence.length).padStart(2, "0");
  const footer = (
    <span className="tour-count">
      Paso {position + 1} de {sequence.length}
    </span>
  );

  return (
    <div className="tour-layer" data-step={id}>
      <svg className="tour-scrim" width={view.width} height={view.height} aria-hidden="true">
        <path d={scrimPath(spot, view.width, view.height)} fillRule="evenodd" style={{ fill: "rgba(20, 30, 24, 0.62)" }} />
      </svg>
      {spot && <div className="tour-ring" style={{ left: spot.left, top: spot.top, width: spot.width, height: spot.height }} aria-hidden="true" />}
      <div className="tour-card" ref={card} role="dialog" aria-labelledby="tour-title" style={{ left: place.left, top: place.top, width: place.width }}>
        <div className="tour-card-layout">
          <header className="tour-card-head">
            <div className="tour-mascot">
              <Mascot key={id} scene={step.scene} loop />
            </div>
            <div>
              <p className="tour-progress">
                RECORRIDO · {number} / {total}
              </p>
              <p className="settings-eyebrow">{step.eyebrow}</p>
              <h2 id="tour-title" aria-live="polite">
                {step.title}
              </h2>
            </div>
            <button type="button" ref={close} className="tour-close" aria-label="Salir del recorrido" title="Salir del recorrido" onClick={onFinish}>
              <IconX size={16} aria-hidden="true" />
            </button>
          </header>
          <p className="tour-description">{step.description}</p>
          {id === "setup" ? (
            <div className="tour-card-actions">
              <div className="tour-choices" role="group" aria-label="Elige cómo abrir tu repositorio">
                <button type="button" onClick={() => onChoose("open")}>
                  <IconFolderOpen size={16} aria-hidden="true" /> Abrir carpeta
                </button>
                <button type="button" onClick={() => onChoose("clone")}>
                  <IconCloudDownload size={16} aria-hidden="true" /> Clonar remoto
                </button>
                <button type="button" onClick={() => onChoose("create")}>
                  <IconPlus size={16} aria-hidden="true" /> Crear repositorio
                </button>
              </div>
              <footer className="tour-card-foot">
                {footer}
                <button type="button" onClick={onFinish}>
                  Continuar después
                </button>
              </footer>
            </div>
          ) : (
            <footer className="tour-card-foot">
              {footer}
              <span className="intro-actions">
                {BACK_STEPS.has(id) && (
                  <button type="button" onClick={onBack}>
                    Atrás
                  </button>
                )}
                <button type="button" className="button-primary" onClick={onNext}>
                  {id === "commit" && <IconCheck size={15} aria-hidden="true" />}
                  {step.nextLabel ?? "Siguiente"}
                  {id !== "commit" && <IconArrowRight size={15} aria-hidden="true" />}
                </button>
              </span>
            </footer>
          )}
        </div>
      </div>
    </div>
  );
}
