import { Mascot } from "../shared/mascot";
import type { SyncAction } from "./messages";

export interface SyncCard {
  action: SyncAction;
  phase: "transfer" | "refresh";
  repoPath: string;
  repoName: string;
  branch: string;
  destination: string;
}

const WORDS: Record<SyncAction, string> = { fetch: "Fetch", pull: "Pull", push: "Push" };

const TEXTS: Record<SyncAction, { title: string; detail: string; refresh: string }> = {
  fetch: { title: "Consultando el remoto…", detail: "Buscando commits y ramas nuevos.", refresh: "Actualizando referencias…" },
  pull: { title: "Recibiendo cambios…", detail: "Integrando el remoto en tu rama local.", refresh: "Actualizando tu espacio…" },
  push: { title: "Enviando commits…", detail: "Publicando tus cambios en el remoto.", refresh: "Actualizando el estado…" },
};

/** The title and detail of the card for an action and phase. */
export function cardTexts(card: Pick<SyncCard, "action" | "phase">): { title: string; detail: string } {
  const texts = TEXTS[card.action];
  return card.phase === "transfer"
    ? { title: texts.title, detail: texts.detail }
    : { title: texts.refresh, detail: "Preparando la vista con el estado de Git." };
}

/** The card shown while a fetch, pull, push or publish transfers and the view is read again. */
export function SyncProgressCard({ card }: { card: SyncCard }) {
  const { title, detail } = cardTexts(card);
  const word = WORDS[card.action];
  return (
    <div className={`sync-progress-card is-${card.action} is-${card.phase}`} role="status" aria-live="polite" aria-label={`${word} en curso`}>
      <span className="sync-progress-scene" aria-hidden="true">
        <Mascot scene={card.action} ready={card.phase === "refresh"} />
      </span>
      <div className="sync-progress-body">
        <p className="sync-progress-eyebrow">
          {word.toLowerCase()} · {card.repoName}
        </p>
        <strong className="sync-progress-title">{title}</strong>
        <span className="sync-progress-detail">{detail}</span>
        <span className="sync-progress-destination">
          {card.action === "fetch" ? card.destination : card.branch}
          <span className="sync-progress-dots" aria-hidden="true">
            <span />
            <span />
            <span />
          </span>
        </span>
      </div>
    </div>
  );
}
