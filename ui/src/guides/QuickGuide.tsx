import { IconArrowRight, IconCheck, IconInfoCircle, IconShieldCheck, IconSparkles } from "@tabler/icons-react";
import { useEffect, useRef, useState } from "react";
import { Mascot } from "../shared/mascot";
import { GUIDE_STEPS } from "./steps";
import { useModalDialog } from "./useModalDialog";

/** The three-step quick guide in a modal dialog. */
export function QuickGuide({ onFinish }: { onFinish: () => void }) {
  const ref = useModalDialog();
  const heading = useRef<HTMLHeadingElement>(null);
  const [index, setIndex] = useState(0);
  const step = GUIDE_STEPS[index];
  const last = index === GUIDE_STEPS.length - 1;

  useEffect(() => {
    heading.current?.focus();
  }, [index]);

  return (
    <dialog
      ref={ref}
      className="intro-dialog intro-guide"
      aria-labelledby="intro-guide-title"
      onCancel={(event) => {
        event.preventDefault();
        onFinish();
      }}
    >
      <header className="intro-dialog-head">
        <span className="intro-brand">
          <IconSparkles size={16} aria-hidden="true" /> GUÍA RÁPIDA
          <span className="intro-divider" aria-hidden="true" />
          <span className="intro-brand-sub">3 pasos para empezar</span>
        </span>
        <button type="button" className="intro-skip" onClick={onFinish}>
          Omitir guía
        </button>
      </header>
      <div className="intro-progress" role="progressbar" aria-label="Progreso de la guía" aria-valuemin={1} aria-valuemax={3} aria-valuenow={index + 1}>
        {GUIDE_STEPS.map((entry, position) => (
          <span key={entry.id} className={position <= index ? "is-complete" : undefined} />
        ))}
      </div>
      <div className="intro-guide-body">
        <div className="intro-guide-text">
          <p className="intro-step-label">
            <span>{step.number}</span> {step.eyebrow}
          </p>
          <h2 id="intro-guide-title" ref={heading} tabIndex={-1}>
            {step.title}
          </h2>
          <p>{step.description}</p>
          <div className="intro-tip">
            {step.id === "commit" ? <IconShieldCheck size={18} aria-hidden="true" /> : <IconInfoCircle size={18} aria-hidden="true" />}
            <div>
              <strong>{step.tipTitle}</strong>
              <p>{step.tip}</p>
            </div>
          </div>
        </div>
        <figure className="intro-visual" aria-label={step.caption}>
          <span className="intro-orbit is-outer" aria-hidden="true" />
          <span className="intro-orbit is-inner" aria-hidden="true" />
          <Mascot key={step.id} scene={step.scene} />
          <figcaption>{step.caption}</figcaption>
        </figure>
      </div>
      <footer className="intro-dialog-foot">
        <span>Paso {step.number} / 03</span>
        <span className="intro-actions">
          {index > 0 && (
            <button type="button" onClick={() => setIndex(index - 1)}>
              Atrás
            </button>
          )}
          {last ? (
            <button type="button" className="button-primary" onClick={onFinish}>
              <IconCheck size={15} aria-hidden="true" /> Empezar a usar Tarnwick
            </button>
          ) : (
            <button type="button" className="button-primary" onClick={() => setIndex(index + 1)}>
              Siguiente <IconArrowRight size={15} aria-hidden="true" />
            </button>
          )}
        </span>
      </footer>
    </dialog>
  );
}
