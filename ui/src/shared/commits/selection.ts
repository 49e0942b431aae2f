// What the right sidebar of the history shows. Every selection is a new
// object, so that choosing the same commit again reloads its detail.

export type CommitSelection = { kind: "commit"; hash: string } | { kind: "working-tree" } | null;
