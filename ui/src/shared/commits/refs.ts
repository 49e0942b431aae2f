// Reading Git's short decoration texts ("HEAD -> main", "origin/main",
// "tag: v1.0", ...). The tag prefixes match in any letter case; a chip's
// category reads "HEAD" and a trailing "/HEAD" exactly as Git writes them;
// remote names are compared exactly.

const HEAD_ARROW = /^HEAD\s*(?:->|→)\s*(.+)$/i;
const TAG_PREFIX = /^(?:tag:\s*|tag\/|refs\/tags\/)/i;

/** Comparison that ignores case and accents. */
export const looseCollator = new Intl.Collator(undefined, { sensitivity: "base" });
/** Plain locale comparison. */
export const plainCollator = new Intl.Collator();

// Character codes of the quick checks; `| 0x20` turns an ASCII capital into its small letter.
const LOWER_D = 0x64;
const LOWER_H = 0x68;
const LOWER_R = 0x72;
const LOWER_T = 0x74;
const SLASH = 0x2f;

/** A printable ASCII character other than the space: one `trim` keeps and no case rule maps. */
function isPlainCharacter(code: number): boolean {
  return code > 0x20 && code < 0x7f;
}

/**
 * Whether a reference text holds none of the forms the general reading looks for: no blank at
 * either end, no start that could read "HEAD", "tag" or "refs/", no end that could read "/HEAD".
 * Such a text (a plain branch name, as Git decorates most references) is a branch name as it
 * stands, but for a leading remote. Anything unusual (non-ASCII ends included) is left to the
 * general reading.
 */
function isPlainBranchText(text: string): boolean {
  const length = text.length;
  if (length === 0) return false;
  const first = text.charCodeAt(0);
  const last = text.charCodeAt(length - 1);
  if (!isPlainCharacter(first) || !isPlainCharacter(last) || (last | 0x20) === LOWER_D) return false;
  const lower = first | 0x20;
  if (lower === LOWER_H || lower === LOWER_T) return false;
  return lower !== LOWER_R || length <= 4 || text.charCodeAt(4) !== SLASH;
}

/** The branch name of a HEAD-arrow text ("HEAD -> main" gives "main"), else null. */
export function headArrowName(reference: string): string | null {
  // Only a text that starts with "HEAD" (after blanks) can hold an arrow.
  const first = reference.charCodeAt(0);
  if (isPlainCharacter(first) && (first | 0x20) !== LOWER_H) return null;
  const match = HEAD_ARROW.exec(reference.trim());
  if (!match) return null;
  const name = match[1].trim();
  return name === "" ? null : name;
}

/** Whether `text` begins with `prefix` (lower-case ASCII) in any letter case. */
function startsWithIgnoringCase(text: string, prefix: string): boolean {
  // An ASCII first character that differs settles it without the copies.
  const first = text.charCodeAt(0);
  if (first < 0x80 && (first >= 0x41 && first <= 0x5a ? first + 0x20 : first) !== prefix.charCodeAt(0)) return false;
  return text.slice(0, prefix.length).toLowerCase() === prefix;
}

function withoutHeadsPrefix(text: string): string {
  return startsWithIgnoringCase(text, "refs/heads/") ? text.slice("refs/heads/".length) : text;
}

/** The first remote name (in list order) that the text begins with, followed by "/". */
function leadingRemote(text: string, remoteNames: readonly string[]): string | null {
  for (const remote of remoteNames) {
    if (remote !== "" && text.startsWith(`${remote}/`)) return remote;
  }
  return null;
}

export function isRemoteTrackingForm(reference: string, remoteNames: readonly string[]): boolean {
  const text = reference.trim();
  return startsWithIgnoringCase(text, "refs/remotes/") || leadingRemote(text, remoteNames) !== null;
}

export function isTagReference(reference: string): boolean {
  return /^(?:tag:|refs\/tags\/)/i.test(reference.trim());
}

/** The branch a reference names, local or remote-tracking, without remote; null for tags and HEADs. */
export function branchNameOfRef(reference: string, remoteNames: readonly string[]): string | null {
  // Thousands of references may decorate one history: plain names skip the expressions.
  if (!isPlainBranchText(reference)) return readBranchNameOfRef(reference, remoteNames);
  const remote = leadingRemote(reference, remoteNames);
  if (remote === null) return reference;
  return reference.length === remote.length + 1 ? null : reference.slice(remote.length + 1);
}

/** `branchNameOfRef` for any text, read by the general rules; exported to check the quick path against it. */
export function readBranchNameOfRef(reference: string, remoteNames: readonly string[]): string | null {
  let text = reference.trim();
  if (text === "") return null;
  text = headArrowName(text) ?? text;
  if (/^(?:tag:|tag\/)/i.test(text) || /^head$/i.test(text) || /\/head$/i.test(text)) return null;
  text = withoutHeadsPrefix(text);
  if (startsWithIgnoringCase(text, "refs/remotes/")) {
    const rest = text.slice("refs/remotes/".length);
    const slash = rest.indexOf("/");
    if (slash >= 0) {
      const branch = rest.slice(slash + 1);
      return branch === "" ? null : branch;
    }
  }
  const remote = leadingRemote(text, remoteNames);
  if (remote !== null) text = text.slice(remote.length + 1);
  return text === "" ? null : text;
}

/** The local branch a reference names; "HEAD" alone stands for the current branch. */
export function localBranchOfRef(reference: string, currentBranch: string, remoteNames: readonly string[]): string | null {
  const text = reference.trim();
  const arrow = headArrowName(text);
  if (arrow !== null) {
    const name = withoutHeadsPrefix(arrow);
    return name === "" ? null : name;
  }
  if (isRemoteTrackingForm(text, remoteNames)) return null;
  if (text === "HEAD") return currentBranch === "" ? null : currentBranch;
  const name = withoutHeadsPrefix(text);
  return name === "" ? null : name;
}

/** "{remote}/{branch}" for a remote-tracking reference, else null. */
export function remoteRefOfRef(reference: string, remoteNames: readonly string[]): string | null {
  const text = reference.trim();
  if (startsWithIgnoringCase(text, "refs/remotes/")) {
    const rest = text.slice("refs/remotes/".length);
    return rest.includes("/") ? rest : null;
  }
  if (startsWithIgnoringCase(text, "refs/heads/") || startsWithIgnoringCase(text, "refs/tags/")) return null;
  return leadingRemote(text, remoteNames) !== null ? text : null;
}

export function withoutRemotesPrefix(text: string): string {
  const trimmed = text.trim();
  return startsWithIgnoringCase(trimmed, "refs/remotes/") ? trimmed.slice("refs/remotes/".length) : trimmed;
}

// Chip entries ---------------------------------------------------------------

export type ReferenceCategory = "head" | "local" | "tags" | "remote" | "other";

export const REFERENCE_CATEGORIES: readonly ReferenceCategory[] = ["head", "local", "tags", "remote", "other"];

export const CATEGORY_HEADINGS: Readonly<Record<ReferenceCategory, string>> = {
  head: "ACTUAL",
  local: "LOCAL",
  tags: "ETIQUETAS",
  remote: "REMOTAS",
  other: "OTRAS",
};

export interface ReferenceEntry {
  key: string;
  label: string;
  category: ReferenceCategory;
  current: boolean;
  local: string | null;
  remotes: string[];
  refs: string[];
}

interface RemoteReference {
  name: string;
  ref: string;
}

export function parseRemoteReference(text: string, remoteNames: readonly string[]): RemoteReference | null {
  const exact = /^refs\/remotes\/([^/]+)\/(.+)$/.exec(text);
  if (exact) return { name: exact[2], ref: `${exact[1]}/${exact[2]}` };
  const remote = leadingRemote(text, remoteNames);
  return remote === null ? null : { name: text.slice(remote.length + 1), ref: text };
}

/** Whether a decoration marks the checked-out commit: "HEAD" or a HEAD arrow ("HEAD -> main"). */
export function isHeadReference(reference: string): boolean {
  const text = reference.trim();
  return text === "HEAD" || headArrowName(text) !== null;
}

export function referenceCategory(text: string, currentBranch: string, remoteNames: readonly string[]): ReferenceCategory {
  // A plain name is no HEAD, tag, full reference nor remote "/HEAD": the current branch, a remote's or a local one.
  if (isPlainBranchText(text)) {
    if (currentBranch !== "" && text === currentBranch) return "head";
    return leadingRemote(text, remoteNames) !== null ? "remote" : "local";
  }
  return readReferenceCategory(text, currentBranch, remoteNames);
}

/** `referenceCategory` for any text, read by the general rules; exported to check the quick path against it. */
export function readReferenceCategory(text: string, currentBranch: string, remoteNames: readonly string[]): ReferenceCategory {
  if (isHeadReference(text)) return "head";
  if (TAG_PREFIX.test(text)) return "tags";
  if (currentBranch !== "" && (text === currentBranch || text === `refs/heads/${currentBranch}`)) return "head";
  const remote = parseRemoteReference(text, remoteNames);
  if (remote && text.endsWith("/HEAD")) return "other";
  if (remote) return "remote";
  return "local";
}

function nameOfText(text: string): string {
  const name = headArrowName(text) ?? text;
  return name.startsWith("refs/heads/") ? name.slice("refs/heads/".length) : name;
}

/** One chip entry per branch, tag or reference; a local branch and its remote-tracking branches share one. */
export function groupReferences(
  references: readonly string[],
  currentBranch: string,
  remoteNames: readonly string[],
): ReferenceEntry[] {
  // A commit may carry thousands of references (every branch of a repository on one tip).
  const texts = new Set<string>();
  for (const reference of references) {
    const text = reference.trim();
    if (text !== "") texts.add(text);
  }
  const entries = new Map<string, ReferenceEntry>();
  const remoteTexts: string[] = [];
  for (const text of texts) {
    const category = referenceCategory(text, currentBranch, remoteNames);
    if (category === "remote") {
      remoteTexts.push(text);
      continue;
    }
    const name = nameOfText(text);
    const branchKey = category === "local" || (category === "head" && text !== "HEAD");
    const key = branchKey ? `branch:${name}` : `${category}:${text}`;
    const existing = entries.get(key);
    if (existing) {
      existing.refs.push(text);
      if (category === "head") {
        existing.current = true;
        existing.category = "head";
      }
      continue;
    }
    entries.set(key, {
      key,
      label: category === "tags" ? text.replace(TAG_PREFIX, "") : name,
      category,
      current: category === "head",
      local: branchKey ? name : null,
      remotes: [],
      refs: [text],
    });
  }
  for (const text of remoteTexts) {
    const remote = parseRemoteReference(text, remoteNames);
    if (!remote) continue;
    const branch = entries.get(`branch:${remote.name}`);
    if (branch) {
      if (!branch.remotes.includes(remote.ref)) branch.remotes.push(remote.ref);
      branch.refs.push(text);
      continue;
    }
    const key = `remote:${remote.ref}`;
    const existing = entries.get(key);
    if (existing) {
      existing.refs.push(text);
      continue;
    }
    entries.set(key, { key, label: remote.ref, category: "remote", current: false, local: null, remotes: [remote.ref], refs: [text] });
  }
  const list = [...entries.values()];
  return REFERENCE_CATEGORIES.flatMap((category) => list.filter((entry) => entry.category === category));
}

/** The branch references of a commit, for the branches-only view of the history. */
export function branchReferencesOnly(
  references: readonly string[],
  currentBranch: string,
  remoteNames: readonly string[],
): string[] {
  const kept = new Set<string>();
  for (const reference of references) {
    const trimmed = reference.trim();
    if (trimmed === "") continue;
    const text = headArrowName(trimmed) ?? trimmed;
    if (text === "HEAD") continue;
    const category = referenceCategory(text, currentBranch, remoteNames);
    if (category === "local" || category === "remote" || category === "head") kept.add(text);
  }
  return [...kept];
}

/** The hint lines of a chip: its sources, one per line. */
export function referenceHint(entry: ReferenceEntry): string {
  const lines: string[] = [];
  if (entry.current) lines.push("Rama actual (HEAD)");
  if (entry.local) lines.push(`${entry.local} (local)`);
  for (const remote of entry.remotes) lines.push(`${remote} (remota)`);
  if (entry.category === "tags") lines.push(`${entry.label} (etiqueta)`);
  if (entry.category === "other") lines.push(`${entry.label} (referencia simbólica)`);
  return lines.join("\n");
}
