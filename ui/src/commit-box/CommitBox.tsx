import { useEffect, useMemo, useRef, useState } from "react";
import { errorMessage } from "../shared/backend";
import { commitClient, repositoryClient } from "../shared/backend/clients";
import {
  initialsOf,
  repositoryCommitProvider,
  resolveCommitIdentity,
  type ResolvedCommitIdentity,
} from "../shared/identity/commitIdentity";
import { failureOptions, failureWithDetails, type ShowMessage, type ShowProgress } from "../shared/notify";
import { conflictCount, type GitBranch, type GitRemote, type RepositoryStatus } from "../shared/repository";
import { isStaged } from "../shared/workingTree";
import {
  COUNTER_FROM,
  descriptionLimit,
  firstLine,
  getCommitMessage,
  joinMessage,
  MESSAGE_LIMIT,
  splitMessage,
  summaryLimit,
  useCommitMessage,
} from "./message";
import { isCommitInProgress, setCommitInProgress, setCommitPushRunning, useCommitInProgress } from "./progress";
import { INCOMPLETE_IDENTITY, OPEN_IDENTITY } from "./identityTexts";
import { useFieldInput } from "./useFieldInput";
import { Mascot } from "../shared/mascot";
import { counted } from "../shared/plural";

export interface CommitBoxProps {
  status: RepositoryStatus;
  branches: readonly GitBranch[];
  remotes: readonly GitRemote[];
  /** The workspace preference: push right after a commit. */
  pushAfterCommit: boolean;
  /** The settings view is open: the identity is not looked up meanwhile. */
  identityPaused?: boolean;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  reloadRepository: (options?: { selectHead?: boolean }) => Promise<unknown>;
  /** Runs the push after a commit; the frame shows it in the synchronisation bar. */
  pushRepository?: (root: string) => Promise<unknown>;
  onOpenProfiles: () => void;
}

type Phase = "saving" | "pushing" | "reloading" | "done";

interface CommitRun {
  root: string;
  phase: Phase;
  fileCount: number;
  settled: boolean;
}

const CARD_CLOSE_MS = 1050;

function stagedCount(status: RepositoryStatus): number {
  return status.files.filter(isStaged).length;
}

function filesText(count: number, word: string): string {
  return count === 1 ? `${count} archivo ${word}` : `${count} archivos ${word}s`;
}

/** The commit form: summary, description, identity and the commit button. */
export function CommitBox(props: CommitBoxProps) {
  const { status } = props;
  const root = status.root;
  const [message, setMessage] = useCommitMessage(root);
  const { summary, description } = splitMessage(message);
  // Each part changes against the stored message, so a change never undoes the other part's
  // latest text even before the box has been drawn with it.
  const changeSummary = (value: string) =>
    setMessage(joinMessage({ summary: value.replace(/\n/g, " "), description: splitMessage(getCommitMessage(root)).description }));
  const changeDescription = (value: string) => setMessage(joinMessage({ summary: splitMessage(getCommitMessage(root)).summary, description: value }));
  const summaryField = useFieldInput<HTMLInputElement>(changeSummary);
  const descriptionField = useFieldInput<HTMLTextAreaElement>(changeDescription);
  const provider = useMemo(() => repositoryCommitProvider(props.branches, props.remotes), [props.branches, props.remotes]);
  const [identity, setIdentity] = useState<ResolvedCommitIdentity | null>(null);
  const [resolving, setResolving] = useState(false);
  const [run, setRun] = useState<CommitRun | null>(null);
  // A commit of this repository started by another box (or by this one before it was shown again).
  const commitInProgress = useCommitInProgress(root);
  const running = useRef(false);
  const activeRoot = useRef(root);
  activeRoot.current = root;

  // The identity preview: once per repository and provider, not while settings are open.
  useEffect(() => {
    if (props.identityPaused) return;
    let current = true;
    resolveCommitIdentity(provider).then(
      (value) => current && setIdentity(value),
      () => current && setIdentity(null),
    );
    return () => {
      current = false;
    };
  }, [root, provider, props.identityPaused]);

  useEffect(() => {
    if (!run?.settled) return;
    const timer = window.setTimeout(() => setRun(null), CARD_CLOSE_MS);
    return () => window.clearTimeout(timer);
  }, [run?.settled]);

  const staged = stagedCount(status);
  const conflicted = conflictCount(status) > 0;
  const showRun = run !== null && run.root === root;
  const blockedTitle = conflicted
    ? "Resuelve los conflictos pendientes"
    : staged === 0
      ? "Prepara al menos un archivo"
      : summary.trim() === ""
        ? "Escribe un resumen del commit"
        : undefined;
  const disabled = showRun || commitInProgress || resolving || blockedTitle !== undefined;
  const label = resolving ? "Verificando identidad…" : showRun && !run.settled ? "Guardando…" : props.pushAfterCommit ? "Commit y push" : "Crear commit";

  const commit = async () => {
    // One commit at a time, also across the boxes of a repository (one may unmount meanwhile).
    if (running.current || isCommitInProgress(root) || firstLine(message).trim() === "" || staged === 0 || conflicted) return;
    running.current = true;
    const startedIn = root;
    let saving = false;
    const withPush = props.pushAfterCommit;
    const fileCount = staged;
    try {
      setResolving(true);
      let chosen: ResolvedCommitIdentity;
      try {
        chosen = await resolveCommitIdentity(provider);
      } catch (error) {
        props.showMessage(`No se pudo resolver la identidad del commit: ${errorMessage(error)}`, "error");
        return;
      } finally {
        setResolving(false);
      }
      if (activeRoot.current !== startedIn) return;
      if (chosen.name.trim() === "" || chosen.email.trim() === "") {
        props.showMessage(INCOMPLETE_IDENTITY, "error");
        return;
      }
      setIdentity(chosen);
      const progress = withPush
        ? props.showProgress("Creando commit y haciendo push…", "Guardando el cambio y publicándolo en el remoto.")
        : props.showProgress("Creando commit…", "Guardando el cambio en el historial local.");
      setRun({ root: startedIn, phase: "saving", fileCount, settled: false });
      saving = true;
      setCommitInProgress(startedIn, true);
      if (withPush) setCommitPushRunning(startedIn, true);
      try {
        await commitClient.commit(startedIn, message.trim(), { name: chosen.name, email: chosen.email });
      } catch (error) {
        // A hook's refusal comes as the backend's sentence; the hook's output stays behind the
        // card's "Ver detalles".
        progress.error(errorMessage(error), undefined, failureWithDetails(error));
        setRun(null);
        return;
      }
      if (activeRoot.current === startedIn) setMessage("");
      let pushError: unknown = null;
      if (withPush) {
        setRun((current) => current && { ...current, phase: "pushing" });
        try {
          await (props.pushRepository ?? repositoryClient.push)(startedIn);
        } catch (error) {
          pushError = error;
        }
      }
      setRun((current) => current && { ...current, phase: "reloading" });
      let reloadFailed = false;
      try {
        await props.reloadRepository({ selectHead: true });
      } catch {
        reloadFailed = true;
      }
      if (pushError !== null) {
        progress.error("Commit creado, pero no se pudo hacer push.", errorMessage(pushError), failureOptions(pushError, { operation: "Push" }));
      } else if (reloadFailed) {
        progress.error("Commit creado, pero no se pudo actualizar la vista.");
      } else {
        progress.success(withPush ? "Commit creado y publicado correctamente." : "Commit creado correctamente.", undefined, withPush ? { operation: "Push" } : { record: true });
      }
      if (pushError !== null || reloadFailed) {
        await props.reloadRepository({ selectHead: true }).catch(() => undefined);
      }
      setRun((current) => current && { ...current, phase: "done", settled: true });
    } finally {
      running.current = false;
      if (saving) setCommitInProgress(startedIn, false);
      setCommitPushRunning(startedIn, false);
    }
  };

  const counter = message.length >= COUNTER_FROM ? `${message.length}/${MESSAGE_LIMIT}` : null;
  const heading = showRun && run.phase !== "saving" ? counted(run.fileCount, "guardado", "guardados") : counted(staged, "preparado", "preparados");

  return (
    <section className="commit-box" aria-labelledby="commit-box-title" data-tour="commit-box" data-tour-keep="changes">
      <header className="commit-box-header">
        <h3 id="commit-box-title">Commit</h3>
        <span className="commit-box-count">{heading}</span>
        <button
          type="button"
          className="commit-identity"
          title={[identity?.name || "Identidad sin configurar", identity?.email, OPEN_IDENTITY].filter(Boolean).join("\n")}
          onClick={props.onOpenProfiles}
        >
          {identity?.avatarUrl ? (
            <img src={identity.avatarUrl} alt="" className="commit-identity-avatar" />
          ) : (
            <span className="commit-identity-initials" aria-hidden="true">
              {initialsOf(identity?.name ?? "")}
            </span>
          )}
          <span>{identity?.name || "Identidad sin configurar"}</span>
        </button>
      </header>
      {showRun ? (
        <div className="commit-status-card" role="status">
          <Mascot scene="commit" ready={run.phase !== "saving"} className="commit-status-mascot" />
          {run.phase === "saving" ? (
            <>
              <strong>Guardando commit…</strong>
              <span>{filesText(run.fileCount, "preparado")}</span>
            </>
          ) : (
            <>
              <strong>Commit guardado</strong>
              <span>
                {run.phase === "pushing" ? "Publicando en el remoto…" : run.phase === "reloading" ? "Actualizando el historial…" : "Listo en tu historial local."}
              </span>
            </>
          )}
        </div>
      ) : (
        <div className="commit-box-editor">
          <input
            type="text"
            placeholder="Resumen (obligatorio)"
            aria-label="Resumen (obligatorio)"
            maxLength={summaryLimit(description)}
            value={summary}
            ref={summaryField}
            onChange={(event) => changeSummary(event.target.value)}
          />
          <textarea
            placeholder="Descripción (opcional)"
            aria-label="Descripción (opcional)"
            rows={3}
            maxLength={descriptionLimit(summary)}
            value={description}
            ref={descriptionField}
            onChange={(event) => changeDescription(event.target.value)}
          />
          {counter && <span className="commit-box-counter">{counter}</span>}
        </div>
      )}
      <button type="button" className="button-primary commit-button" disabled={disabled} title={blockedTitle} onClick={() => void commit()}>
        {label}
      </button>
    </section>
  );
}
