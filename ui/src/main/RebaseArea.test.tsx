import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { operation } from "../rebase/testDoubles";
import { conflictEntry, renderApp, settle, shellWith, statusOf, tab, withAppTestLifecycle } from "./appTestHarness";

withAppTestLifecycle();

const toolbarButton = (label: string) =>
  within(screen.getByRole("group", { name: "Integración" }))
    .getAllByRole("button")
    .find((button) => button.textContent?.trim() === label) as HTMLButtonElement;

const dialogShown = () => document.querySelector(".rebase-dialog") !== null;

/**
 * A press of the user's pointer at the toolbar's "Resolver rebase": on the button itself, or on
 * the dialog's backdrop when the dialog lies over it.
 */
async function pressResolve() {
  const backdrop = document.querySelector(".rebase-backdrop");
  const target = backdrop ?? toolbarButton("Resolver rebase");
  await act(async () => {
    fireEvent.mouseDown(target);
    fireEvent.mouseUp(target);
    fireEvent.click(target);
  });
  await settle();
}

// "a" stopped in a rebase of feature onto main; "b" is clean.
function repositories(recorded: boolean, activeRepositoryPath: string) {
  shellWith({
    load_workspace_state: () => ({ repositoryTabs: [tab("/w/a"), tab("/w/b")], activeRepositoryPath }),
    list_saved_repositories: () => [],
    remember_repository: () => [],
    inspect_repository: (args) =>
      args?.path === "/w/a" ? { ...statusOf("/w/a", "feature"), clean: false, rebaseInProgress: true, files: [conflictEntry("a.txt")] } : statusOf("/w/b"),
    list_stashes: () => [],
    list_history: () => [],
    list_branches: () => [
      { name: "main", current: false, upstream: null, ahead: 0, behind: 0 },
      { name: "feature", current: true, upstream: null, ahead: 0, behind: 0 },
    ],
    get_pending_rebase: (args) => (recorded && args?.repoPath === "/w/a" ? operation({ repositoryPath: "/w/a" }) : null),
    get_pending_merge: () => null,
  });
}

describe("the toolbar's Resolver rebase", () => {
  it.each([
    ["when the window starts on a recorded rebase", true, false],
    ["when a tab switch shows a recorded rebase", true, true],
    ["when the window starts on a rebase Git left without a record", false, false],
    ["when a tab switch shows a rebase Git left without a record", false, true],
  ])("shows the resolution after one press %s", async (_, recorded, switched) => {
    repositories(recorded, switched ? "/w/b" : "/w/a");
    await renderApp();
    if (switched) {
      await act(async () => fireEvent.click(screen.getByRole("tab", { name: /^a/ })));
      await settle();
    }
    // A recorded rebase opens the dialog on its own, which may happen just as the user presses.
    expect(dialogShown()).toBe(recorded);
    await pressResolve();
    expect(screen.getByRole("heading", { name: "Rebase en curso" })).toBeDefined();
  });

  it("closes a dialog that opened on its own at the next press on its backdrop, and reopens at one press", async () => {
    repositories(true, "/w/a");
    await renderApp();
    await pressResolve();
    expect(dialogShown()).toBe(true);
    await pressResolve();
    expect(dialogShown()).toBe(false);
    await pressResolve();
    expect(dialogShown()).toBe(true);
    // Opened by the user, the first press on the backdrop closes it.
    await pressResolve();
    expect(dialogShown()).toBe(false);
  });
});
