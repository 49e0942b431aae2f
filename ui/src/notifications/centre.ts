// The notification centre's list: validation of the stored list, the rule
// that decides what is recorded, building entries, and the repository
// problem entries kept in step with each status read.

import { isErrorKind } from "../shared/backend/errors";
import { ACTION_KINDS, type MessageOptions, type MessageType, type NotificationActionKind } from "../shared/notify";
import { conflictCount, folderName, isRecord, sameRepositoryPath, type RepositoryStatus } from "../shared/repository";
import { readStoredText, writeStoredJson } from "../shared/storage";

export const CENTRE_KEY = "mosslantern.notification-center.v1";
export const CENTRE_LIMIT = 100;

export type EntryStatus = "unread" | "read" | "dismissed" | "resolved";

/** A recorded message: the message's options (less the recording flags) and its place in the list. */
export interface NotificationEntry extends Omit<MessageOptions, "record" | "active"> {
  id: string;
  type: MessageType;
  title: string;
  occurredAt: number;
  status: EntryStatus;
  active: boolean;
}

const TYPES: readonly MessageType[] = ["info", "success", "warning", "error"];
const STATUSES: readonly EntryStatus[] = ["unread", "read", "dismissed", "resolved"];
const OPTIONAL_TEXTS = [
  "message",
  "details",
  "repositoryPath",
  "repositoryName",
  "branch",
  "remote",
  "operation",
  "command",
  "problemKey",
] as const;

function nonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value.trim() !== "";
}

function validEntry(value: unknown): NotificationEntry | null {
  if (!isRecord(value)) return null;
  const { id, title, type, status, occurredAt } = value;
  if (!nonEmptyText(id) || !nonEmptyText(title)) return null;
  if (!TYPES.includes(type as MessageType) || !STATUSES.includes(status as EntryStatus)) return null;
  if (typeof occurredAt !== "number" || !Number.isFinite(occurredAt)) return null;
  const entry: NotificationEntry = {
    id,
    title,
    type: type as MessageType,
    status: status as EntryStatus,
    occurredAt,
    active: value.active === true,
  };
  for (const key of OPTIONAL_TEXTS) {
    if (nonEmptyText(value[key])) {
      entry[key] = value[key] as string;
    }
  }
  if (isErrorKind(value.errorKind)) entry.errorKind = value.errorKind;
  const action = value.action;
  if (isRecord(action) && ACTION_KINDS.includes(action.kind as NotificationActionKind) && nonEmptyText(action.label)) {
    entry.action = { kind: action.kind as NotificationActionKind, label: action.label };
  }
  return entry;
}

/** The stored list, validated entry by entry, newest first, at most 100. */
export function parseStoredEntries(text: string | null): NotificationEntry[] {
  if (text === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed
    .map(validEntry)
    .filter((entry): entry is NotificationEntry => entry !== null)
    .sort((a, b) => b.occurredAt - a.occurredAt)
    .slice(0, CENTRE_LIMIT);
}

export function readEntries(storage: Storage | undefined = globalThis.localStorage): NotificationEntry[] {
  return parseStoredEntries(readStoredText(CENTRE_KEY, storage));
}

export function writeEntries(entries: readonly NotificationEntry[], storage: Storage | undefined = globalThis.localStorage): void {
  writeStoredJson(CENTRE_KEY, entries, storage);
}

/**
 * Whether a message also goes into the centre: what the caller says, else a notice about an
 * operation, with a follow-up, a warning or a failure. A success without an operation is
 * recorded only when its caller asks for it.
 */
export function shouldRecord(type: MessageType | "progress", hasToastAction: boolean, options: MessageOptions = {}): boolean {
  if (options.record !== undefined) return options.record;
  if (options.operation !== undefined || options.action !== undefined || hasToastAction || type === "warning") return true;
  return type === "error";
}

/** The operations whose failures read Git's own text behind "Ver detalles" rather than the toast's button. */
const TRANSFERS: readonly string[] = ["Fetch", "Pull", "Push"];

/** The follow-up a recorded notice offers, from its kind, its failure's kind and its operation. */
export function entryAction(
  type: MessageType,
  options: Pick<MessageOptions, "errorKind" | "operation">,
  toastActionLabel: string | undefined,
): NotificationEntry["action"] {
  if (options.errorKind === "conflict" && (type === "error" || type === "warning")) return { kind: "resolve-conflicts", label: "Resolver conflictos" };
  if (type === "error" && options.operation !== undefined && TRANSFERS.includes(options.operation)) return { kind: "details", label: "Ver detalles" };
  if (toastActionLabel !== undefined) return { kind: "details", label: toastActionLabel };
  if (type === "error") return { kind: "details", label: "Ver detalles" };
  return undefined;
}

export function newEntryId(now: number): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") {
    return crypto.randomUUID();
  }
  return `notification-${now}-${Math.random().toString(36).slice(2)}`;
}

export interface ActiveRepositoryContext {
  root: string;
  name: string;
  branch: string;
}

function withoutBlanks(entry: NotificationEntry): NotificationEntry {
  const clean = { ...entry };
  for (const key of OPTIONAL_TEXTS) {
    if (clean[key] !== undefined && clean[key]!.trim() === "") delete clean[key];
  }
  return clean;
}

/** Builds the entry of a message and puts it in the list (or updates its problem). */
export function addMessageEntry(
  entries: readonly NotificationEntry[],
  input: { title: string; type: MessageType; message?: string; toastActionLabel?: string; options: MessageOptions },
  repository: ActiveRepositoryContext | null,
  now: number,
): NotificationEntry[] {
  const { title, type, options } = input;
  // A notice of a call in another repository than the active one keeps that repository's name,
  // and no branch of the active one.
  const called = options.repositoryPath;
  const active = called === undefined || (repository !== null && sameRepositoryPath(called, repository.root)) ? repository : null;
  const entry = withoutBlanks({
    id: newEntryId(now),
    type,
    title,
    message: options.message ?? input.message,
    details: options.details ?? input.message,
    occurredAt: now,
    repositoryPath: called ?? repository?.root,
    repositoryName: options.repositoryName ?? active?.name ?? (called !== undefined ? folderName(called) : undefined),
    branch: options.branch ?? active?.branch,
    remote: options.remote,
    operation: options.operation,
    errorKind: options.errorKind,
    command: options.command,
    action: options.action ?? entryAction(type, options, input.toastActionLabel),
    status: "unread",
    active: options.active ?? false,
    problemKey: options.problemKey,
  });
  if (entry.problemKey !== undefined) {
    const index = entries.findIndex((existing) => existing.active && existing.problemKey === entry.problemKey);
    if (index >= 0) {
      const existing = entries[index];
      const updated: NotificationEntry = withoutBlanks({
        ...existing,
        message: entry.message,
        details: entry.details,
        repositoryPath: entry.repositoryPath,
        repositoryName: entry.repositoryName,
        branch: entry.branch,
        operation: entry.operation,
        errorKind: entry.errorKind,
        command: entry.command,
        action: entry.action,
        active: options.active ?? existing.active,
        status: entry.status,
        occurredAt: now,
      });
      return entries.map((candidate, at) => (at === index ? updated : candidate));
    }
  }
  return [entry, ...settledBy(entry, entries)].slice(0, CENTRE_LIMIT);
}

/**
 * The list once a success has settled the earlier failures it answers: the unread
 * failures of the same operation in the same repository are marked read, so they
 * leave "Requieren atención" for the recent list.
 */
export function settledBy(
  success: Pick<NotificationEntry, "type" | "operation" | "repositoryPath">,
  entries: readonly NotificationEntry[],
): readonly NotificationEntry[] {
  if (success.type !== "success" || success.operation === undefined) return entries;
  const settles = (entry: NotificationEntry) =>
    !entry.active &&
    entry.status === "unread" &&
    (entry.type === "error" || entry.type === "warning") &&
    entry.operation === success.operation &&
    entry.repositoryPath === success.repositoryPath;
  return entries.some(settles) ? entries.map((entry) => (settles(entry) ? { ...entry, status: "read" } : entry)) : entries;
}

interface Problem {
  type: MessageType;
  title: string;
  message: string;
  details: string;
  operation: string;
  command: string;
  action: NonNullable<NotificationEntry["action"]>;
  key: string;
}

const RESOLVED: Readonly<Record<string, { title: string; message: string }>> = {
  conflicts: { title: "Conflictos resueltos", message: "El repositorio ya no tiene conflictos pendientes." },
  merge: { title: "Merge resuelto", message: "El repositorio ya no tiene un merge pendiente." },
  rebase: { title: "Rebase resuelto", message: "El repositorio ya no tiene un rebase pendiente." },
};

/** The interrupted operations a status can show, each with its problem entry. */
const PENDING_OPERATIONS: readonly (Omit<Problem, "key"> & { pending: "mergeInProgress" | "rebaseInProgress"; name: string })[] = [
  {
    pending: "mergeInProgress",
    name: "merge",
    type: "warning",
    title: "Merge interrumpido",
    message: "Git dejó una integración pendiente en este repositorio.",
    details: "Continúa o cancela el merge desde el flujo de resolución.",
    operation: "Merge",
    command: "git merge --continue",
    action: { kind: "resolve-merge", label: "Resolver merge" },
  },
  {
    pending: "rebaseInProgress",
    name: "rebase",
    type: "warning",
    title: "Rebase interrumpido",
    message: "Git dejó un rebase pendiente en este repositorio.",
    details: "Continúa, omite o cancela el rebase desde el flujo de resolución.",
    operation: "Rebase",
    command: "git rebase --continue",
    action: { kind: "resolve-rebase", label: "Resolver rebase" },
  },
];

/** The operation conflicts belong to: the one the status shows in progress, else the one that read the status. */
function conflictOperation(status: RepositoryStatus, operation: string): string {
  if (status.rebaseInProgress) return "Rebase";
  if (status.mergeInProgress) return "Merge";
  if (status.cherryPickInProgress) return "Cherry-pick";
  if (status.revertInProgress) return "Revert";
  return operation;
}

export function currentProblems(status: RepositoryStatus, operation: string): Problem[] {
  const conflicts = conflictCount(status);
  const root = status.root;
  if (conflicts > 0) {
    return [
      {
        type: "error",
        title: "Conflictos detectados",
        message: conflicts === 1 ? "1 archivo requiere resolución." : `${conflicts} archivos requieren resolución.`,
        details: "El estado actual de Git contiene archivos en conflicto.",
        operation: conflictOperation(status, operation),
        command: "git status",
        action: { kind: "resolve-conflicts", label: "Resolver conflictos" },
        key: `conflicts:${root}`,
      },
    ];
  }
  return PENDING_OPERATIONS.filter(({ pending }) => status[pending]).map(({ pending: _pending, name, ...problem }) => ({
    ...problem,
    key: `${name}:${root}`,
  }));
}

/**
 * Keeps the problem entries of a repository in step with its status: adds
 * or refreshes the current problems and resolves the ones that are gone.
 * Returns the same list when nothing changed.
 */
export function updateProblemEntries(
  entries: readonly NotificationEntry[],
  status: RepositoryStatus,
  operation: string,
  now: number,
): readonly NotificationEntry[] {
  let list = [...entries];
  let changed = false;
  const problems = currentProblems(status, operation);
  for (const problem of problems) {
    const index = list.findIndex((entry) => entry.active && entry.problemKey === problem.key);
    if (index >= 0) {
      const existing = list[index];
      if (existing.message !== problem.message || existing.action?.kind !== problem.action.kind) {
        list[index] = { ...existing, message: problem.message, details: problem.details, action: problem.action, active: true };
        changed = true;
      }
    } else {
      list.unshift({
        id: newEntryId(now),
        type: problem.type,
        title: problem.title,
        message: problem.message,
        details: problem.details,
        occurredAt: now,
        repositoryPath: status.root,
        repositoryName: status.name,
        branch: status.branch,
        operation: problem.operation,
        command: problem.command,
        action: problem.action,
        status: "unread",
        active: true,
        problemKey: problem.key,
      });
      changed = true;
    }
  }
  const currentKeys = new Set(problems.map((problem) => problem.key));
  list = list.map((entry) => {
    if (!entry.active || !entry.problemKey || currentKeys.has(entry.problemKey)) return entry;
    // The key is "{kind}:{root}"; the root is compared whole, since a root may hold ":" itself.
    const separator = entry.problemKey.indexOf(":");
    if (separator < 0 || entry.problemKey.slice(separator + 1) !== status.root) return entry;
    const resolved = RESOLVED[entry.problemKey.slice(0, separator)];
    if (!resolved) return entry;
    changed = true;
    const { action: _dropped, ...rest } = entry;
    return { ...rest, type: "success", title: resolved.title, message: resolved.message, active: false, status: "resolved", occurredAt: now };
  });
  return changed ? list.slice(0, CENTRE_LIMIT) : entries;
}

export interface CentreSections {
  attention: NotificationEntry[];
  recent: NotificationEntry[];
  badge: number;
}

export function centreSections(entries: readonly NotificationEntry[]): CentreSections {
  const visible = entries.filter((entry) => entry.status !== "dismissed" || entry.active);
  const needsAttention = (entry: NotificationEntry) =>
    entry.active || (entry.status === "unread" && entry.type !== "success" && (entry.type === "error" || entry.type === "warning" || entry.action !== undefined));
  return {
    attention: visible.filter(needsAttention),
    recent: visible.filter((entry) => !needsAttention(entry)),
    badge: entries.filter((entry) => entry.active || entry.status === "unread").length,
  };
}

export function entryAge(occurredAt: number, now: number): string {
  const elapsed = now - occurredAt;
  if (elapsed < 60_000) return "Ahora";
  if (elapsed < 3_600_000) return `Hace ${Math.floor(elapsed / 60_000)} min`;
  if (elapsed < 86_400_000) return `Hace ${Math.floor(elapsed / 3_600_000)} h`;
  return new Intl.DateTimeFormat("es", { day: "2-digit", month: "short" }).format(new Date(occurredAt));
}

export function entryContext(entry: NotificationEntry): string {
  const parts = [entry.repositoryName, entry.branch, entry.operation].filter((part): part is string => !!part);
  return parts.length > 0 ? parts.join(" · ") : "Tarnwick";
}
