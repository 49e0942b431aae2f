import { useEffect, useRef, useState } from "react";
import { SettingsPanel } from "../shared/SettingsPanel";
import { DEFAULT_ZOOM, MAX_ZOOM, MIN_ZOOM, ZOOM_STEP } from "./catalogue";

export interface ZoomSettingProps {
  zoom: number;
  onChange: (zoom: number) => void;
}

/**
 * The zoom's buttons, slider and reset. The zoom scales the whole window, so applying it moves
 * every control but the top-left corner: while the pointer is over the controls, a change is only
 * shown as the value, so that pressing "+" again presses the same button. It is applied once the
 * pointer has left them and the next press elsewhere has ended (its click done where it was
 * aimed, as "Volver a Tarnwick"), or when the section closes.
 */
export function ZoomSetting({ zoom, onChange }: ZoomSettingProps) {
  const [pending, setPending] = useState<number | null>(null);
  const pointerInside = useRef(false);
  const latest = useRef({ pending, onChange });
  latest.current = { pending, onChange };
  const shown = pending ?? zoom;

  // A change still held when the section closes is applied then.
  useEffect(
    () => () => {
      const { pending: held, onChange: apply } = latest.current;
      if (held !== null) apply(held);
    },
    [],
  );

  // The wait for the end of the next press elsewhere, while a change is held.
  const waiting = useRef<(() => void) | null>(null);
  const stopWaiting = () => {
    waiting.current?.();
    waiting.current = null;
  };
  useEffect(() => stopWaiting, []);

  const change = (next: number) => {
    const value = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, next));
    if (pointerInside.current) setPending(value === zoom ? null : value);
    else onChange(value);
  };
  const applyHeld = () => {
    stopWaiting();
    const { pending: held, onChange: apply } = latest.current;
    if (held === null || pointerInside.current) return;
    setPending(null);
    apply(held);
  };
  const leave = () => {
    pointerInside.current = false;
    if (pending === null || waiting.current) return;
    // Applied after the press ends: its click fires first, on the control under the pointer now.
    let timer = 0;
    const ended = () => {
      timer = window.setTimeout(applyHeld, 0);
    };
    document.addEventListener("pointerup", ended, true);
    waiting.current = () => {
      document.removeEventListener("pointerup", ended, true);
      window.clearTimeout(timer);
    };
  };

  return (
    <SettingsPanel
      className="appearance-zoom"
      eyebrow="Legibilidad"
      heading="Zoom de interfaz"
      value={`${shown}%`}
      info={{
        title: "Zoom de interfaz",
        paragraphs: ["El zoom escala toda la ventana entre 80 % y 140 %, en pasos de 10."],
      }}
    >
      <div
        className="zoom-control"
        onPointerEnter={() => {
          pointerInside.current = true;
          stopWaiting();
        }}
        onPointerLeave={leave}
      >
        <button type="button" aria-label="Reducir zoom" disabled={shown <= MIN_ZOOM} onClick={() => change(shown - ZOOM_STEP)}>
          −
        </button>
        <span className="zoom-end">80%</span>
        <input
          type="range"
          aria-label="Zoom de interfaz"
          min={MIN_ZOOM}
          max={MAX_ZOOM}
          step={ZOOM_STEP}
          value={shown}
          onChange={(event) => change(Number(event.target.value))}
        />
        <span className="zoom-end">140%</span>
        <button type="button" aria-label="Aumentar zoom" disabled={shown >= MAX_ZOOM} onClick={() => change(shown + ZOOM_STEP)}>
          +
        </button>
        <button type="button" className="zoom-reset" onClick={() => change(DEFAULT_ZOOM)}>
          Restablecer
        </button>
      </div>
    </SettingsPanel>
  );
}
