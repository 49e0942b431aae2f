// What a fetch, pull or push tells the user: Git's output and the failure's
// kind sorted into a title, a text, a follow-up button and what the
// notification centre keeps. Pure, so every rule is tested without a window.

import { errorDetail, errorKind, errorMessage, failedInGit, isRemoteRejection, pushRejectionLine } from "../shared/backend/errors";
import { failureDetails, presentFailure } from "../shared/backend/failures";
import { pullSuccessSummary, pushSuccessSummary } from "../shared/backend/summaries";
import { failureOptions, type MessageOptions, type MessageType, type NotificationActionKind } from "../shared/notify";

export type SyncAction = "fetch" | "pull" | "push";

/** What a notice's button does; the synchronisation hook turns it into a callback. */
export type FollowUp = "fetch" | "retry-push" | "push-details" | "pull-details" | "fetch-details" | "resolve-conflicts" | "publish";

export interface SyncNotice {
  title: string;
  type: MessageType;
  text: string;
  button?: { label: string; ariaLabel: string; run: FollowUp };
  /** What the centre records; `record: false` keeps the notice out of it. */
  options: MessageOptions;
}

const PULL_COMMAND = "git pull";
const FETCH_COMMAND = "git fetch";
export const PUSH_COMMAND = "git push";
export const FORCE_PUSH_COMMAND = "git push --force-with-lease";

/** What a push refused because the remote moved on asks of the user. */
const BEHIND_ADVICE = "Pulsa «Obtener cambios», intégralos con Pull y vuelve a hacer Push.";

/**
 * Said on a card that gives steps: its first step clears the card, and the notification centre
 * keeps the steps.
 */
export const STEPS_KEPT = "Estos pasos quedan en Notificaciones (la campana de la barra superior) mientras los sigues.";

/**
 * How a branch that diverged from its upstream takes in the upstream's commits with what the
 * window offers (its merge joins local branches only): the steps a diverged pull's refusal gives,
 * word for word as the backend says them there (src/git/remotes/pull.cpp, `diverged_pull`); a
 * change to one is a change to both.
 */
export function divergedSteps(branch: string, upstream: string): string {
  const local = `«${branch}»`;
  const remote = `«${upstream}»`;
  return (
    `${local} y ${remote} tienen commits propios, y Pull solo avanza la rama cuando no han divergido. Para integrarlas: en la lista de ramas, ` +
    `abre el menú de ${remote}, elige «Crear rama desde este punto» y crea la rama con «Nueva rama»; después cambia de nuevo a ${local} y ` +
    "pulsa «Merge» en la barra de comandos para fusionar en ella la rama nueva."
  );
}

const DETAILS = { kind: "details", label: "Ver detalles" } as const satisfies { kind: NotificationActionKind; label: string };

const NOT_RECORDED: MessageOptions = { record: false };
/** A fetch that went through: not recorded, but it settles the failed fetches before it. */
const FETCHED: MessageOptions = { record: false, operation: "Fetch", command: FETCH_COMMAND };

function commits(count: number, one: string, several: string): string {
  return count === 1 ? one : several;
}

/**
 * A fetch after a push the remote refused, which shows the branch and its upstream diverged: Pull
 * would be refused too, so the notice gives the steps that integrate them, then Push. Read whole
 * until dismissed; the centre keeps the steps.
 */
export function divergedAfterPushNotice(branch: string, upstream: string): SyncNotice {
  const steps = `${divergedSteps(branch, upstream)} Después vuelve a hacer Push.`;
  return {
    title: "Integra los cambios remotos antes de hacer Push",
    type: "warning",
    text: `${steps} ${STEPS_KEPT}`,
    // The centre keeps the steps, which are the whole notice: nothing of Git's to add.
    options: { operation: "Push", message: steps, details: "", advice: true },
  };
}

/** A manual or automatic fetch that went through; null when nothing is to be said. */
export function fetchSuccessNotice(input: {
  quiet: boolean;
  upstream: string | null;
  behindBefore: number;
  behindAfter: number;
}): SyncNotice | null {
  const { quiet, upstream, behindBefore, behindAfter } = input;
  if (behindAfter > 0 && upstream && (!quiet || behindAfter > behindBefore)) {
    return {
      title: "Cambios remotos disponibles",
      type: "success",
      text: `${upstream} tiene ${behindAfter} ${commits(behindAfter, "commit nuevo", "commits nuevos")}.`,
      options: FETCHED,
    };
  }
  if (quiet) return null;
  return { title: "Todo está actualizado", type: "success", text: "No hay cambios nuevos en el remoto.", options: FETCHED };
}

/**
 * A fetch the user started failed. With one remote: the backend's sentence for it (Git's reason
 * as it came when Git's failure has no sentence of its own). With several, every remote is
 * fetched and the backend's text names each one that failed, with the reason for it (the others
 * were fetched). What Git wrote is the details either way.
 */
export function fetchFailureNotice(failure: unknown): SyncNotice {
  return {
    title: "No se pudo completar Fetch",
    type: "error",
    text: presentFailure(failure).text,
    options: failureOptions(failure, { operation: "Fetch", command: FETCH_COMMAND, details: failureDetails(failure), action: DETAILS }),
  };
}

/**
 * An automatic fetch failed; shown once per distinct text, never recorded. A failure of a known
 * kind reads as its sentence, with Git's text behind "Ver detalles".
 */
export function automaticFetchFailureNotice(failure: unknown): SyncNotice {
  const shown = presentFailure(failure);
  return {
    title: "No se pudo completar Fetch automático",
    type: "error",
    text: shown.text,
    ...(shown.detail !== undefined && {
      button: { label: "Ver detalles", ariaLabel: "Ver detalles del Fetch automático", run: "fetch-details" as const },
    }),
    options: NOT_RECORDED,
  };
}

/** A pull that went through: what it integrated is the backend's answer. */
export function pullSuccessNotice(pulled: { integrated: boolean }, behindBefore: number): SyncNotice {
  const summary = pullSuccessSummary(pulled, behindBefore);
  return { title: summary.title, type: "success", text: summary.text, options: { operation: "Pull", command: PULL_COMMAND } };
}

/** A pull that left a merge in progress or conflicted files. */
export function pullConflictsNotice(conflicts: number): SyncNotice {
  return {
    title: "Conflictos detectados",
    type: "error",
    text:
      conflicts === 0
        ? "El Pull dejó un estado que requiere resolución."
        : commits(conflicts, `${conflicts} archivo requiere resolución.`, `${conflicts} archivos requieren resolución.`),
    button: { label: "Resolver conflictos", ariaLabel: "Resolver conflictos del Pull", run: "resolve-conflicts" },
    options: NOT_RECORDED,
  };
}

/** A pull Git refused. */
export function pullFailureNotice(failure: unknown): SyncNotice {
  const options = failureOptions(failure, { operation: "Pull", command: PULL_COMMAND, details: failureDetails(failure), action: DETAILS });
  if (errorKind(failure) === "would-overwrite") {
    return {
      title: "No se pudo hacer Pull",
      type: "error",
      text: "Tus cambios locales impedirían integrar los cambios remotos.",
      button: { label: "Ver detalles", ariaLabel: "Ver detalles del Pull", run: "pull-details" },
      options,
    };
  }
  const text = presentFailure(failure).text;
  // The sentence of a diverged branch says how to integrate it, step by step: it stays whole
  // until dismissed, and the centre keeps the steps once the first one has cleared the card.
  if (errorKind(failure) === "diverged") {
    return { title: "No se pudo hacer Pull", type: "error", text: `${text} ${STEPS_KEPT}`, options: { ...options, message: text, advice: true } };
  }
  return { title: "No se pudo hacer Pull", type: "error", text, options };
}

export function pushSuccessNotice(output: string, aheadBefore: number, destination: string): SyncNotice {
  const summary = pushSuccessSummary(output, aheadBefore, destination);
  return {
    title: summary.title,
    type: "success",
    text: summary.text,
    options: { operation: "Push", remote: destination, command: PUSH_COMMAND },
  };
}

/** The branch name the status gives for a detached HEAD. */
export const DETACHED_HEAD = "HEAD separado";

/** A push asked for on a branch that has no commit yet: nothing exists to send. */
export function unbornPushText(branch: string): string {
  return `La rama «${branch}» todavía no tiene commits: haz el primer commit en «Cambios» y después haz Push.`;
}

/**
 * A push Git refused: the failure's kind chooses the words and the follow-up. What Git (or a
 * hook) wrote is the details, and the line the summary takes from it.
 */
export function pushFailureNotice(failure: unknown, input: { destination: string }): SyncNotice {
  const message = errorMessage(failure);
  const told = failureDetails(failure);
  const kind = errorKind(failure);
  const record = (action: { kind: NotificationActionKind; label: string } = DETAILS): MessageOptions => ({
    operation: "Push",
    remote: input.destination,
    command: PUSH_COMMAND,
    details: told,
    action,
    errorKind: kind,
  });
  const summary = pushRejectionLine(told);
  // The sentences about the remote and the credentials describe Git's refusals; a failure of
  // ours before Git ran (an expired sign-in) keeps its own sentence.
  const fromGit = failedInGit(failure);
  if (kind === "non-fast-forward") {
    return {
      title: "No se pudo hacer Push",
      type: "error",
      // Git's line stays in the details: the sentence says what to do here.
      text: `El remoto contiene cambios que todavía no tienes. ${BEHIND_ADVICE}`,
      button: { label: "Obtener cambios", ariaLabel: "Obtener cambios del remoto", run: "fetch" },
      // The sentence says what to do: it is read whole until dismissed.
      options: { ...record({ kind: "fetch", label: "Obtener cambios" }), advice: true },
    };
  }
  if (kind === "authentication" && fromGit) {
    return {
      title: "No se pudo autenticar con el remoto.",
      type: "error",
      text: "Git rechazó las credenciales configuradas en el sistema.",
      button: { label: "Ver detalles", ariaLabel: "Ver detalles de autenticación del Push", run: "push-details" },
      options: record(),
    };
  }
  if (kind === "offline" && fromGit) {
    return {
      title: "No se pudo conectar con el remoto.",
      type: "error",
      text: `Comprueba tu conexión y vuelve a intentarlo. ${summary}`,
      button: { label: "Reintentar", ariaLabel: "Reintentar Push", run: "retry-push" },
      options: record({ kind: "retry", label: "Reintentar" }),
    };
  }
  // A hook's or a protection rule's refusal is an ordinary failure of Git's (kind "git"):
  // only the remote's words tell it from the others.
  if (isRemoteRejection(told)) {
    return {
      title: "El remoto rechazó el Push.",
      type: "error",
      text: summary,
      button: { label: "Ver detalles", ariaLabel: "Ver detalles del rechazo del Push", run: "push-details" },
      options: record(),
    };
  }
  // A sentence of the backend's (a local hook that refused the push) keeps what it explains
  // behind "Ver detalles".
  return {
    title: "No se pudo hacer Push",
    type: "error",
    text: message,
    ...(errorDetail(failure) !== undefined && {
      button: { label: "Ver detalles", ariaLabel: "Ver detalles del Push", run: "push-details" as const },
    }),
    options: record(),
  };
}

/** A publish that failed: a heading of its own, like the other actions, over the failure's text. */
export function publishFailureNotice(failure: unknown, remote: string): SyncNotice {
  return {
    title: "No se pudo publicar la rama",
    type: "error",
    text: presentFailure(failure).text,
    options: failureOptions(failure, { operation: "Push", remote, command: PUSH_COMMAND, details: failureDetails(failure), action: DETAILS }),
  };
}

export function forcePushSuccessNotice(branch: string, destination: string): SyncNotice {
  return {
    title: "Rama remota actualizada",
    type: "success",
    text: `La historia reescrita de ${branch} se publicó con force-with-lease.`,
    options: { operation: "Push", remote: destination, command: FORCE_PUSH_COMMAND },
  };
}

/** The push with a lease of a rebased branch failed. */
export function forcePushFailureNotice(failure: unknown, destination: string): SyncNotice {
  const message = failureDetails(failure);
  return {
    title: "No se pudo actualizar la rama reescrita",
    type: "error",
    text: errorKind(failure) === "non-fast-forward"
      ? "El remoto cambió desde el rebase; Tarnwick no sobrescribió esos cambios. Haz Fetch, revisa la historia y vuelve a intentarlo."
      : `La actualización protegida fue rechazada. ${pushRejectionLine(message)}`,
    button: { label: "Ver detalles", ariaLabel: "Ver detalles del Push seguro", run: "push-details" },
    options: failureOptions(failure, { operation: "Push", remote: destination, command: FORCE_PUSH_COMMAND, details: message, action: DETAILS }),
  };
}
