import { IconArrowRight, IconRoute, IconShieldCheck, IconSparkles, IconX } from "@tabler/icons-react";
import { Mascot } from "../shared/mascot";
import { useModalDialog } from "./useModalDialog";

/** The first start's choice between the quick guide and the tour. */
export function ModeDialog({ onFinish, onQuickGuide, onTour }: { onFinish: () => void; onQuickGuide: () => void; onTour: () => void }) {
  const ref = useModalDialog();
  return (
    <dialog
      ref={ref}
      className="intro-dialog intro-mode"
      aria-labelledby="intro-mode-title"
      onCancel={(event) => {
        event.preventDefault();
        onFinish();
      }}
    >
      <header className="intro-dialog-head">
        <span className="intro-brand">
          <IconSparkles size={16} aria-hidden="true" /> PRIMEROS PASOS
        </span>
        <button type="button" className="intro-skip" onClick={onFinish}>
          <IconX size={14} aria-hidden="true" /> Omitir por ahora
        </button>
      </header>
      <div className="intro-mode-hero">
        <div>
          <p className="intro-step-label">
            <span>01</span> CONOCE TARNWICK
          </p>
          <h2 id="intro-mode-title">¿Cómo quieres empezar?</h2>
          <p>Elige una guía breve o aprende recorriendo los controles reales de la aplicación. Puedes repetir cualquiera desde Ajustes.</p>
        </div>
        <div className="intro-mode-mascot">
          <Mascot scene="greeting" loop />
        </div>
      </div>
      <div className="intro-mode-options">
        <button type="button" className="intro-option" onClick={onQuickGuide}>
          <IconSparkles size={20} aria-hidden="true" />
          <strong>Guía rápida</strong>
          <span>Una vista general en tres pasos, sin salir de esta ventana.</span>
          <small>≈ 2 minutos</small>
          <IconArrowRight className="intro-option-arrow" size={16} aria-hidden="true" />
        </button>
        <button type="button" className="intro-option is-primary" onClick={onTour}>
          <IconRoute size={20} aria-hidden="true" />
          <strong>Recorrido interactivo</strong>
          <span>La mascota te guía por las pantallas y señala cada función.</span>
          <small>Dentro de Tarnwick · paso a paso</small>
          <IconArrowRight className="intro-option-arrow" size={16} aria-hidden="true" />
        </button>
      </div>
      <footer className="intro-dialog-foot">
        <span>La guía no hará cambios en tus repositorios.</span>
        <span>
          <IconShieldCheck size={14} aria-hidden="true" /> Siempre puedes salir
        </span>
      </footer>
    </dialog>
  );
}
