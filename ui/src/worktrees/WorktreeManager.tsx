// The worktree manager: the form that creates a worktree on an existing
// branch, a new branch or a commit, and the list of Git's worktrees with
// opening, switching and removing each.

import { IconInfoCircle, IconRefresh, IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState } from "react";
import { openDialog } from "../shared/bridge";
import { errorMessage } from "../shared/backend";
import { shortHash, shownRevision } from "../shared/commits/format";
import { DialogFailure, useIntoView } from "../shared/dialogFailure";
import { keepTabInside } from "../shared/focusTrap";
import { failureOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import type { GitBranch } from "../shared/repository";
import { SearchChoice } from "./SearchChoice";
import { useWorktreeFlows, type WorktreeSession } from "./useWorktreeFlows";
import {
  availableBranches,
  canRemoveWorktree,
  initialWorktreeForm,
  isOpenWorktree,
  switchChoices,
  worktreeFormProblem,
  worktreeLabel,
  worktreeState,
  type PreferredCommit,
  type WorktreeFormState,
  type WorktreeMode,
} from "./worktreeForm";

export interface WorktreeManagerProps {
  repoPath: string;
  repoName: string;
  branches: readonly GitBranch[];
  session: WorktreeSession;
  preferredBranch?: string | null;
  preferredCommit?: PreferredCommit | null;
  onClose: () => void;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
}

const MODES: { mode: WorktreeMode; label: string }[] = [
  { mode: "existing", label: "Rama existente" },
  { mode: "new", label: "Crear rama nueva" },
  { mode: "commit", label: "Commit aislado" },
];

export function WorktreeManager(props: WorktreeManagerProps) {
  const { repoPath, branches, showMessage } = props;
  const preferredCommit = props.preferredCommit ?? null;
  const flows = useWorktreeFlows({ repoPath, session: props.session, showMessage, showProgress: props.showProgress });
  const { worktrees, loading, action, refresh, refusal } = flows;
  // The name of the branch offered beside a removal refused for commits it would lose.
  const [keepName, setKeepName] = useState("");
  const [form, setForm] = useState<WorktreeFormState>(() => initialWorktreeForm(branches, [], props.preferredBranch ?? null, preferredCommit));
  const [formMessage, setFormMessage] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);
  const dialog = useRef<HTMLDivElement>(null);
  const busy = action !== null;
  // What the form refuses is brought into sight below it; a refusal beside a worktree shows as
  // the manager's other failures do.
  const formProblem = useIntoView<HTMLParagraphElement>(formMessage);

  // The list is read on opening; the form starts again from what it lists.
  const preferredBranch = props.preferredBranch ?? null;
  useEffect(() => {
    void refresh();
  }, [refresh]);
  // The form starts from the first list read; later lists only replace a branch another worktree took.
  const [formFor, setFormFor] = useState<typeof worktrees | null>(null);
  if (flows.loaded && formFor !== worktrees) {
    setFormFor(worktrees);
    const initial = initialWorktreeForm(branches, worktrees, preferredBranch, preferredCommit);
    if (formFor === null) setForm(initial);
    else if (!availableBranches(branches, worktrees).some((branch) => branch.name === form.existingBranch))
      // The chosen branch has a worktree now: the next free one, or a new branch when none is left.
      setForm({ ...form, existingBranch: initial.existingBranch, mode: form.mode === "existing" && initial.existingBranch === "" ? "new" : form.mode });
  }

  const available = availableBranches(branches, worktrees);
  const modeUsable = (mode: WorktreeMode) => (mode === "existing" ? available.length > 0 : mode === "commit" ? preferredCommit !== null : true);
  const ready = !busy && !loading && worktreeFormProblem(form, preferredCommit) === null;
  const update = (change: Partial<WorktreeFormState>) => {
    setForm((current) => ({ ...current, ...change }));
    setFormMessage(null);
  };

  const close = () => {
    if (!busy) props.onClose();
  };
  const browse = async () => {
    setPicking(true);
    try {
      const chosen = await openDialog({ directory: true, multiple: false, title: "Elige la carpeta del nuevo worktree" });
      if (typeof chosen === "string" && chosen !== "") update({ location: chosen });
    } catch (error) {
      showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
    } finally {
      setPicking(false);
    }
  };
  const submit = async () => {
    const problem = worktreeFormProblem(form, preferredCommit);
    if (problem) {
      setFormMessage(problem);
      return;
    }
    if (busy || loading) return;
    const created =
      form.mode === "commit" && preferredCommit
        ? await flows.create({ mode: "commit", location: form.location, commitHash: preferredCommit.hash })
        : await flows.create({ mode: form.mode === "new" ? "new" : "existing", location: form.location, branch: form.mode === "new" ? form.newBranch : form.existingBranch, startPoint: form.startPoint });
    if (created) update({ location: "", newBranch: "" });
  };
  const open = async (path: string) => {
    props.onClose();
    try {
      await props.session.openInTab(path);
    } catch (error) {
      showMessage(errorMessage(error), "error", undefined, undefined, failureOptions(error));
    }
  };

  return (
    <div
      className="worktree-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div
        ref={dialog}
        className="worktree-modal"
        role="dialog"
        aria-modal="true"
        aria-labelledby="worktree-manager-title"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            if (helpOpen) setHelpOpen(false);
            else close();
            return;
          }
          keepTabInside(event, dialog.current);
        }}
      >
        <header className="worktree-modal-header">
          <h2 id="worktree-manager-title">Worktrees</h2>
          <button type="button" className="icon-button" aria-label="Información sobre worktrees" title="Información sobre worktrees" aria-expanded={helpOpen} onClick={() => setHelpOpen(!helpOpen)}>
            <IconInfoCircle size={16} aria-hidden="true" />
          </button>
          <button type="button" className="icon-button" aria-label="Actualizar worktrees" title="Actualizar worktrees" disabled={busy || loading} onClick={() => void refresh()}>
            <IconRefresh size={16} aria-hidden="true" />
          </button>
          <button type="button" className="icon-button" aria-label="Cerrar worktrees" title="Cerrar worktrees" disabled={busy} onClick={close}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        {helpOpen && (
          <div className="worktree-help" role="note">
            <strong>Trabaja en paralelo</strong>
            <p>Un worktree crea una carpeta independiente de {props.repoName} para trabajar en otra rama.</p>
            <p>La carpeta debe estar vacía y la rama no puede estar abierta en otro worktree.</p>
            <p>
              Solo se eliminan worktrees secundarios limpios. Tarnwick nunca fuerza la eliminación ni ejecuta <code>git add</code>.
            </p>
          </div>
        )}
        <div className="worktree-modal-body">
          <form
            className="worktree-form"
            aria-label="Crear worktree"
            onSubmit={(event) => {
              event.preventDefault();
              void submit();
            }}
          >
            <h3>Crear worktree</h3>
            <label htmlFor="worktree-location">Ubicación</label>
            <div className="worktree-location">
              <input id="worktree-location" type="text" autoComplete="off" spellCheck={false} value={form.location} disabled={busy} onChange={(event) => update({ location: event.target.value })} />
              <button type="button" disabled={picking || busy} onClick={() => void browse()}>
                {picking ? "Abriendo…" : "Examinar…"}
              </button>
            </div>
            <div className="worktree-modes" role="radiogroup" aria-label="Modo">
              {MODES.filter(({ mode }) => mode !== "commit" || preferredCommit !== null).map(({ mode, label }) => (
                <label key={mode} className={form.mode === mode ? "is-active" : undefined}>
                  <input type="radio" name="worktree-mode" value={mode} checked={form.mode === mode} disabled={!modeUsable(mode) || busy} onChange={() => update({ mode })} />
                  {label}
                </label>
              ))}
            </div>
            {form.mode === "existing" && (
              <div className="worktree-field">
                <span className="worktree-field-label">Rama local disponible</span>
                <SearchChoice
                  label="Rama local disponible"
                  buttonText={form.existingBranch || "Selecciona una rama…"}
                  options={available.map((branch) => ({ value: branch.name, label: branch.current ? `${branch.name} · actual` : branch.name }))}
                  onChoose={(existingBranch) => update({ existingBranch })}
                  searchPlaceholder="Buscar rama…"
                  emptyText="No hay ramas que coincidan."
                  disabled={busy}
                />
              </div>
            )}
            {form.mode === "new" && (
              <>
                <label htmlFor="worktree-new-branch">Nueva rama</label>
                <input id="worktree-new-branch" type="text" autoComplete="off" spellCheck={false} value={form.newBranch} disabled={busy} onChange={(event) => update({ newBranch: event.target.value })} />
                <div className="worktree-field">
                  <span className="worktree-field-label">Punto de partida</span>
                  <SearchChoice
                    label="Punto de partida"
                    buttonText={form.startPoint === "HEAD" ? "HEAD actual" : shownRevision(form.startPoint)}
                    options={[{ value: "HEAD", label: "HEAD actual" }, ...branches.map((branch) => ({ value: branch.name, label: branch.name }))]}
                    onChoose={(startPoint) => update({ startPoint })}
                    searchPlaceholder="Buscar referencia…"
                    emptyText="No hay referencias que coincidan."
                    disabled={busy}
                  />
                </div>
              </>
            )}
            {form.mode === "commit" && preferredCommit && (
              <div className="worktree-commit">
                <strong>Commit {preferredCommit.shortHash}</strong>
                <span>{preferredCommit.subject || "Commit seleccionado"}</span>
                <small>El worktree se abrirá en HEAD separado, sin mover ni cambiar la rama actual.</small>
              </div>
            )}
            {formMessage !== null ? (
              <p ref={formProblem} className="worktree-error" role="alert">
                {formMessage}
              </p>
            ) : (
              <DialogFailure notice={flows.error} />
            )}
            <div className="worktree-form-actions">
              <button type="submit" className="button-primary" disabled={!ready}>
                {action?.kind === "create" ? "Creando…" : "Crear worktree"}
              </button>
            </div>
          </form>

          <section className="worktree-list" aria-label="Worktrees registrados">
            <h3>
              Worktrees <span className="worktree-count">{worktrees.length}</span>
            </h3>
            {loading && worktrees.length === 0 ? (
              <p className="worktree-muted">Leyendo worktrees…</p>
            ) : worktrees.length === 0 ? (
              <p className="worktree-muted">Git no tiene worktrees registrados.</p>
            ) : (
              <ul>
                {worktrees.map((worktree) => {
                  const current = isOpenWorktree(worktree, repoPath);
                  const state = worktreeState(worktree);
                  const choices = switchChoices(branches, worktrees, worktree);
                  const removing = action?.kind === "remove" && action.path === worktree.path;
                  return (
                    <li key={worktree.path} className={`worktree-row${current ? " is-current" : ""}`} data-path={worktree.path} aria-current={current ? "true" : undefined}>
                      <div className="worktree-row-text">
                        <strong className="worktree-row-label">
                          {worktreeLabel(worktree)}
                          {worktree.isMain && <span className="worktree-badge">Principal</span>}
                        </strong>
                        <span className="worktree-row-path">{worktree.path}</span>
                        {state && <span className="worktree-row-state">{state}</span>}
                      </div>
                      <div className="worktree-row-actions">
                        <button type="button" disabled={current} onClick={() => void open(worktree.path)}>
                          {current ? "Abierto" : "Abrir"}
                        </button>
                        <SearchChoice
                          label={`Cambiar rama de ${worktree.path}`}
                          buttonText="Cambiar rama…"
                          options={choices.map((name) => ({ value: name, label: name }))}
                          onChoose={(branch) => void flows.switchBranch(worktree, branch)}
                          searchPlaceholder="Buscar rama…"
                          emptyText="No hay ramas que coincidan."
                          disabled={busy || worktree.locked || worktree.prunable}
                        />
                        <button type="button" disabled={!canRemoveWorktree(worktree, repoPath, busy)} onClick={() => void flows.remove(worktree)}>
                          {removing ? "Eliminando…" : "Eliminar"}
                        </button>
                      </div>
                      {refusal?.path === worktree.path && (
                        <div className="worktree-row-refusal">
                          <DialogFailure notice={refusal?.notice ?? null} />
                          {refusal.keepAt !== null && (
                            <form
                              className="worktree-keep"
                              aria-label="Crear rama en este commit"
                              onSubmit={(event) => {
                                event.preventDefault();
                                const head = refusal.keepAt;
                                if (head === null || keepName.trim() === "" || busy) return;
                                void flows.keepCommits(worktree, keepName, head).then((kept) => kept && setKeepName(""));
                              }}
                            >
                              <label htmlFor="worktree-keep-branch">{`Nueva rama en ${shortHash(refusal.keepAt)}`}</label>
                              <input
                                id="worktree-keep-branch"
                                ref={flows.keepField}
                                type="text"
                                autoComplete="off"
                                spellCheck={false}
                                value={keepName}
                                disabled={busy}
                                onChange={(event) => setKeepName(event.target.value)}
                              />
                              <button type="submit" disabled={busy || keepName.trim() === ""}>
                                {action?.kind === "branch" ? "Creando…" : "Crear rama"}
                              </button>
                              <small>Se creará en este worktree y quedará activa allí; tu carpeta de trabajo no cambia de rama.</small>
                            </form>
                          )}
                        </div>
                      )}
                    </li>
                  );
                })}
              </ul>
            )}
          </section>
        </div>
      </div>
    </div>
  );
}
