import { useEffect, useState } from "react";
import { useIntoView } from "../shared/dialogFailure";
import { errorCardText, type MergeErrorCard } from "./mergeText";

export interface MergeErrorPanelProps {
  card: MergeErrorCard;
  /** Closes the dialog and shows the changes view; the button is left out without it. */
  onReturnToWorkingTree?: () => void;
}

const missing = "No disponible";

/** Why the merge did not start or go on, in Git's own words, with the operation's details on demand. */
export function MergeErrorPanel({ card, onReturnToWorkingTree }: MergeErrorPanelProps) {
  const [open, setOpen] = useState(false);
  const [copied, setCopied] = useState(false);
  // The dialog scrolls: a new failure is brought into sight.
  const panel = useIntoView<HTMLElement>(card);
  // New details start folded again.
  useEffect(() => {
    setOpen(false);
    setCopied(false);
  }, [card.technicalDetail]);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(errorCardText(card));
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };

  return (
    <section ref={panel} className="merge-error" role="alert">
      <strong>{card.title}</strong>
      <p>{card.detail}</p>
      {/* Git's own words: a hook's or the signing program's refusal is read here, not guessed at. */}
      <pre className="merge-error-text">{card.technicalDetail}</pre>
      <div className="merge-error-actions">
        {onReturnToWorkingTree && (
          <button type="button" onClick={onReturnToWorkingTree}>
            Volver al Working Tree
          </button>
        )}
        <button type="button" aria-expanded={open} onClick={() => setOpen(!open)}>
          {open ? "Ocultar detalles" : "Ver detalles"}
        </button>
      </div>
      {open && (
        <div className="merge-error-details">
          <dl>
            <dt>Operación</dt>
            <dd>Merge</dd>
            <dt>Rama origen</dt>
            <dd>{card.sourceBranch || missing}</dd>
            <dt>Rama destino</dt>
            <dd>{card.targetBranch || missing}</dd>
            <dt>Comando</dt>
            <dd>
              <code>{card.command || "git merge"}</code>
            </dd>
          </dl>
          <button type="button" onClick={() => void copy()}>
            {copied ? "Detalles copiados" : "Copiar detalles"}
          </button>
        </div>
      )}
    </section>
  );
}
