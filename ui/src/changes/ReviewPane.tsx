import { IconX } from "@tabler/icons-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { BackendGateway } from "../shared/backend";
import { countChangedLines, splitDiffHunks, type HunkPatch } from "./patch/hunks";
import { selectedIn, toggleLine, type LineSelection } from "./patch/selection";

export type DiffSide = "staged" | "unstaged";

export interface ReviewTarget {
  path: string;
  oldPath: string | null;
  side: DiffSide;
}

export type HunkAction = "stage" | "unstage" | "discard";

export interface ReviewPaneProps {
  repoPath: string;
  target: ReviewTarget | null;
  /** Bumped by the panel to read the diff again. */
  reloadKey: number;
  busy: boolean;
  clean: boolean;
  onClose: () => void;
  onShowHistory: () => void;
  /** `selected` is empty for the whole hunk. */
  onHunkAction: (action: HunkAction, target: ReviewTarget, hunk: HunkPatch, selected: ReadonlySet<number>) => void;
}

interface LoadedDiff {
  staged: string;
  unstaged: string;
}

function readDiff(value: unknown): LoadedDiff {
  const record = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  return {
    staged: typeof record.staged === "string" ? record.staged : "",
    unstaged: typeof record.unstaged === "string" ? record.unstaged : "",
  };
}

/** The side to show: the one asked for if it has changes, else unstaged, else staged. */
export function chooseSide(diff: LoadedDiff, wanted: DiffSide): DiffSide {
  if (diff[wanted].trim() !== "") return wanted;
  if (diff.unstaged.trim() !== "") return "unstaged";
  return "staged";
}

const STEPS = ["Revisa los cambios", "Prepara lo que quieres incluir", "Escribe el mensaje y crea el commit"];

function EmptyReview({ clean, onShowHistory }: { clean: boolean; onShowHistory: () => void }) {
  return (
    <div className="review-empty">
      {clean ? (
        <>
          <h3>Todo está guardado</h3>
          <p>Tu carpeta de trabajo está limpia. Puedes volver al historial para explorar tus commits.</p>
          <button type="button" onClick={onShowHistory}>
            Ver historial
          </button>
        </>
      ) : (
        <>
          <h3>Selecciona un archivo</h3>
          <p>Compara sus cambios aquí, prepara el archivo completo o elige líneas específicas.</p>
        </>
      )}
      <ol className="review-steps">
        {STEPS.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
    </div>
  );
}

/** One file's staged or unstaged diff, with hunk and line actions. */
export function ReviewPane(props: ReviewPaneProps) {
  const { repoPath, target, reloadKey } = props;
  const [diff, setDiff] = useState<LoadedDiff | null>(null);
  const [failed, setFailed] = useState(false);
  const [side, setSide] = useState<DiffSide>("unstaged");
  const [selection, setSelection] = useState<LineSelection | null>(null);
  const [retry, setRetry] = useState(0);
  const request = useRef(0);

  useEffect(() => {
    if (!target) return;
    const id = ++request.current;
    setFailed(false);
    setSelection(null);
    BackendGateway.getFileDiff(repoPath, target.path, target.oldPath).then(
      (value) => {
        if (id !== request.current) return;
        const loaded = readDiff(value);
        setDiff(loaded);
        setSide(chooseSide(loaded, target.side));
      },
      () => {
        if (id !== request.current) return;
        setDiff(null);
        setFailed(true);
      },
    );
  }, [repoPath, target, reloadKey, retry]);

  const hunks = useMemo(() => (diff ? splitDiffHunks(diff[side]) : []), [diff, side]);

  if (!target) return <EmptyReview clean={props.clean} onShowHistory={props.onShowHistory} />;

  const bothSides = diff !== null && diff.staged.trim() !== "" && diff.unstaged.trim() !== "";
  const current: ReviewTarget = { ...target, side };
  const buttonLabel = (label: string) => (props.busy ? "Aplicando…" : label);

  return (
    <section className="review-pane" aria-label={`Revisión de ${target.path}`}>
      <header className="review-header">
        <strong title={target.path}>{target.path}</strong>
        {bothSides && (
          <div className="review-tabs" role="tablist">
            {(["staged", "unstaged"] as const).map((candidate) => (
              <button
                key={candidate}
                type="button"
                role="tab"
                aria-selected={side === candidate}
                onClick={() => {
                  setSide(candidate);
                  setSelection(null);
                }}
              >
                {candidate === "staged" ? "Preparado" : "Sin preparar"}
              </button>
            ))}
          </div>
        )}
        <button type="button" className="icon-button" aria-label="Cerrar revisión" onClick={props.onClose}>
          <IconX size={16} aria-hidden="true" />
        </button>
      </header>
      {failed ? (
        <div className="review-error" role="alert">
          <p>No se pudo cargar este archivo</p>
          <button type="button" onClick={() => setRetry((value) => value + 1)}>
            Volver a intentar
          </button>
        </div>
      ) : (
        <div className="review-hunks">
          {diff !== null && hunks.length === 0 && <pre className="review-raw">{diff[side]}</pre>}
          {hunks.map((hunk) => {
            const selected = selectedIn(selection, hunk.id);
            const count = countChangedLines(hunk, selected);
            const act = (action: HunkAction, lines: ReadonlySet<number>) => props.onHunkAction(action, current, hunk, lines);
            return (
              <div key={hunk.id} className="hunk" data-testid="hunk">
                <div className="hunk-header">
                  <code>{hunk.header}</code>
                  <div className="hunk-actions">
                    {side === "unstaged" ? (
                      <>
                        <button type="button" disabled={props.busy} onClick={() => act("discard", new Set())}>
                          {buttonLabel("Descartar hunk")}
                        </button>
                        <button type="button" disabled={props.busy} onClick={() => act("stage", new Set())}>
                          {buttonLabel("Preparar hunk")}
                        </button>
                        {count > 0 && (
                          <>
                            <button type="button" disabled={props.busy} onClick={() => act("discard", selected)}>
                              {buttonLabel(`Descartar líneas (${count})`)}
                            </button>
                            <button type="button" disabled={props.busy} onClick={() => act("stage", selected)}>
                              {buttonLabel(`Preparar líneas (${count})`)}
                            </button>
                          </>
                        )}
                      </>
                    ) : (
                      <>
                        <button type="button" disabled={props.busy} onClick={() => act("unstage", new Set())}>
                          {buttonLabel("Quitar hunk")}
                        </button>
                        {count > 0 && (
                          <button type="button" disabled={props.busy} onClick={() => act("unstage", selected)}>
                            {buttonLabel(`Quitar líneas (${count})`)}
                          </button>
                        )}
                      </>
                    )}
                  </div>
                </div>
                <div className="hunk-lines">
                  {hunk.lines.map((line) => {
                    const changed = line.kind === "added" || line.kind === "removed";
                    return (
                      <label key={line.index} className={`hunk-line is-${line.kind}`}>
                        {changed ? (
                          <input
                            type="checkbox"
                            aria-label={`Seleccionar línea ${line.raw.replace(/\r$/, "")}`}
                            checked={selected.has(line.index)}
                            disabled={props.busy}
                            onChange={() => setSelection((value) => toggleLine(value, hunk.id, line.index))}
                          />
                        ) : (
                          <span className="hunk-line-spacer" aria-hidden="true" />
                        )}
                        <code>{line.raw.replace(/\r$/, "") || " "}</code>
                      </label>
                    );
                  })}
                </div>
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}

