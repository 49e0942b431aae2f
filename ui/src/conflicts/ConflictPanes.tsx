// The four panes of the conflict dialog: base, the two sides and the result.
// A file that is not UTF-8 text shows no texts (they lost bytes on the way)
// and no editor: each side can only be taken whole into the work tree.
// Until the versions are read, the panes say nothing of them.

import type { ConflictContext } from "./labels";
import { sideLabels } from "./labels";
import type { ConflictVersions } from "../shared/backend/clients";

export type ConflictSide = "ours" | "theirs";

interface ConflictPanesProps {
  versions: ConflictVersions | null;
  context: ConflictContext;
  editor: string;
  busy: "save" | "check" | "stage" | "choose" | null;
  notice: string | null;
  onEdit: (text: string) => void;
  /** Puts a side's text in the editor. */
  onTake: (side: ConflictSide, text: string) => void;
  /** Writes a whole side into the work tree (files that are not text). */
  onChoose: (side: ConflictSide) => void;
}

const HIDDEN_TEXT = "Esta versión existe, pero no se puede mostrar como texto.";

export function ConflictPanes(props: ConflictPanesProps) {
  const { versions, busy } = props;
  const isText = versions?.isText ?? true;
  const labels = sideLabels(props.context);

  const side = (key: ConflictSide) => {
    const value = versions?.[key] ?? null;
    return (
      <section className={`conflict-pane is-${key}`} aria-label={labels[key].title}>
        <p className="settings-eyebrow">{labels[key].eyebrow}</p>
        <h3>{labels[key].title}</h3>
        {versions === null ? (
          <pre aria-busy="true" />
        ) : value === null ? (
          <p className="conflict-missing">Esta versión no contiene el archivo.</p>
        ) : isText ? (
          <pre>{value}</pre>
        ) : (
          <p className="conflict-missing">{HIDDEN_TEXT}</p>
        )}
        {isText ? (
          <button type="button" disabled={value === null || busy !== null} onClick={() => value !== null && props.onTake(key, value)}>
            {labels[key].button}
          </button>
        ) : (
          <button type="button" disabled={value === null || busy !== null} onClick={() => props.onChoose(key)}>
            Usar esta versión completa
          </button>
        )}
      </section>
    );
  };

  return (
    <div className="conflict-panes">
      <section className="conflict-pane is-base" aria-label="Base antes de las dos modificaciones">
        <p className="settings-eyebrow">Ancestro común</p>
        <h3>Base antes de las dos modificaciones</h3>
        {versions === null ? (
          <pre aria-busy="true" />
        ) : versions.base == null ? (
          <p className="conflict-missing">Git no tiene una base para esta versión.</p>
        ) : isText ? (
          <pre>{versions.base}</pre>
        ) : (
          <p className="conflict-missing">{HIDDEN_TEXT}</p>
        )}
      </section>
      {side("ours")}
      {side("theirs")}
      <section className="conflict-pane is-result" aria-label="Versión final editable">
        <p className="settings-eyebrow">Resultado</p>
        <h3>Versión final editable</h3>
        {isText ? (
          <>
            <textarea aria-label="Resultado" value={props.editor} spellCheck={false} onChange={(event) => props.onEdit(event.target.value)} />
          </>
        ) : (
          <p className="conflict-missing">El archivo del working tree se conserva tal como está hasta que elijas una versión completa.</p>
        )}
        {props.notice && (
          <p role="status" className="conflict-saved">
            {props.notice}
          </p>
        )}
      </section>
    </div>
  );
}
