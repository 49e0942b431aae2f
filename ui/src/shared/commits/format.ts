// Texts shared by the history and the commit detail.

const MONTHS = ["ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"];

/** "3 feb 2026 · 09:05" in local time, or the text unchanged when it is no date. */
export function formatCommitDate(text: string): string {
  const date = new Date(text);
  if (text.trim() === "" || Number.isNaN(date.getTime())) return text;
  const two = (value: number) => String(value).padStart(2, "0");
  return `${date.getDate()} ${MONTHS[date.getMonth()]} ${date.getFullYear()} · ${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** A commit hash as the interface shows it: its first seven characters. */
export function shortHash(hash: string): string {
  return hash.slice(0, 7);
}

/** A revision as a sentence names it: a full commit hash (SHA-1 or SHA-256) shortened, any other name as given. */
export function shownRevision(revision: string): string {
  return /^(?:[0-9a-f]{40}|[0-9a-f]{64})$/i.test(revision) ? shortHash(revision) : revision;
}

const STATUS_LABELS: Readonly<Record<string, string>> = {
  A: "Añadido",
  D: "Eliminado",
  R: "Renombrado",
  C: "Copiado",
  "?": "No seguido",
  U: "Conflicto",
};

export function changedFileStatusLabel(status: string): string {
  return STATUS_LABELS[status] ?? "Modificado";
}

/** "{n} archivo" or "{n} archivos". */
export function fileCount(count: number): string {
  return `${count} ${count === 1 ? "archivo" : "archivos"}`;
}
