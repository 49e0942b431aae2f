// Every button in the window that marks a conflicted file resolved asks first when the backend
// refuses because the file still holds conflict markers, and stages it only once confirmed.
import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { calls, renderApp, settle, shellWith, statusOf, tab, conflictEntry, conflictedMergeRecord, MERGE_WORKTREE, withAppTestLifecycle } from "./appTestHarness";

const conflict = conflictEntry;
const WORKTREE = MERGE_WORKTREE;
const LEFT = "«a.txt» todavía contiene un bloque de marcadores de conflicto (líneas 1-5).";
const mergeRecord = conflictedMergeRecord;

interface Place {
  name: string;
  /** Where the conflicted file lives, which the stage call names. */
  folder: string;
  pendingMerge: typeof mergeRecord | null;
  status: { mergeInProgress?: boolean; rebaseInProgress?: boolean; cherryPickInProgress?: boolean };
  /** Brings up the button and answers the region it is in. */
  reach: () => Promise<HTMLElement>;
}

const showChanges = async () => {
  fireEvent.click(screen.getByRole("button", { name: /^Cambios/ }));
  await settle();
};

const places: Place[] = [
  {
    name: "the merge dialog's row",
    folder: WORKTREE,
    pendingMerge: mergeRecord,
    status: {},
    reach: async () => screen.getByRole("dialog", { name: "Resolver merge" }),
  },
  {
    name: "the rebase panel's row",
    folder: "/w/a",
    pendingMerge: null,
    status: { rebaseInProgress: true },
    reach: async () => {
      await showChanges();
      await act(async () => fireEvent.click(screen.getByRole("button", { name: "Abrir resolución de rebase" })));
      await settle();
      return screen.getByRole("dialog", { name: /rebase/i });
    },
  },
  {
    name: "the changes view's conflict alert",
    folder: "/w/a",
    pendingMerge: null,
    status: { cherryPickInProgress: true },
    reach: async () => {
      await showChanges();
      return screen.getByRole("region", { name: "Hay archivos que requieren resolución" });
    },
  },
];

withAppTestLifecycle();

describe("staging a conflicted file that still holds conflict markers", () => {
  it.each(places)("is confirmed from $name", async (place) => {
    const conflicted = (root: string) => ({ ...statusOf(root, root === WORKTREE ? "destino" : "main"), clean: false, files: [conflict("a.txt")] });
    const shell = shellWith({
      load_workspace_state: () => ({ repositoryTabs: [tab("/w/a")], activeRepositoryPath: "/w/a" }),
      list_saved_repositories: () => [],
      inspect_repository: (args) =>
        args?.path === WORKTREE ? { ...conflicted(WORKTREE), mergeInProgress: true } : { ...conflicted(String(args?.path)), ...place.status },
      list_stashes: () => [],
      list_history: () => [],
      list_branches: () => [{ name: "main", current: true, upstream: null, ahead: 0, behind: 0 }],
      get_pending_merge: () => place.pendingMerge,
      get_pending_rebase: () => null,
      stage_file: (args) => {
        if (args?.markersConfirmed !== true) throw { message: LEFT, kind: "conflict-markers" };
        return null;
      },
    });
    await renderApp();
    const region = await place.reach();
    const prepare = () => within(region).getByRole("button", { name: "Preparar resuelto" });

    await act(async () => fireEvent.click(prepare()));
    await settle();
    const question = screen.getByRole("alertdialog", { name: "Preparar con marcadores de conflicto" });
    expect(within(question).getByText(LEFT)).toBeDefined();
    await act(async () => fireEvent.click(within(question).getAllByRole("button", { name: "Cancelar" }).at(-1) as HTMLElement));
    await settle();
    expect(calls(shell, "stage_file").map((call) => call.args)).toEqual([{ repoPath: place.folder, filePath: "a.txt", oldPath: null, markersConfirmed: false }]);
    expect(document.querySelector(".toast-card.is-error")).toBeNull();

    await act(async () => fireEvent.click(prepare()));
    await settle();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Preparar con marcadores" })));
    await settle();
    expect(calls(shell, "stage_file").map((call) => call.args?.markersConfirmed)).toEqual([false, false, true]);
  });
});
