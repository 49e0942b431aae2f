// The main window rendered over a fake shell, for the window's tests.
import { act, cleanup, render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { App } from "./App";

export type Handler = (args: Record<string, unknown> | undefined) => unknown;

export const statusOf = (root: string, branch = "main") => repositoryStatus({ name: root.split("/").pop() ?? "", root, branch });

export const tab = (root: string) => ({ root, name: root.split("/").pop(), branch: "main" });

/** A status entry of a file both sides changed. */
export const conflictEntry = (path: string) => ({ path, oldPath: null, status: "UU", indexStatus: "U", worktreeStatus: "U", kind: "conflict" });

/** The hidden worktree of the isolated merge `conflictedMergeRecord` describes. */
export const MERGE_WORKTREE = "/data/merge-worktrees/m1";

/** An isolated merge of "tema" into "destino" of /w/a, stopped on conflicts. */
export const conflictedMergeRecord = {
  operationId: "m1",
  repositoryId: "r1",
  repositoryPath: "/w/a",
  sourceBranch: "tema",
  targetBranch: "destino",
  originalWorkspaceBranch: "main",
  temporaryWorktreePath: MERGE_WORKTREE,
  startedAt: 1,
  status: "conflicted",
  targetHeadBefore: "abc",
  isolated: true,
  failureDetail: null,
};

// Answers by command name; a missing command answers as the backend does. Saves of the
// workspace succeed unless a test says otherwise (a failed save is reported to the user).
export function shellWith(given: Record<string, Handler>): FakeShell {
  const handlers: Record<string, Handler> = { save_workspace_state: () => null, ...given };
  return installFakeShell({
    windowLabel: "main",
    respond: (cmd, args) => {
      const handler = handlers[cmd];
      if (!handler) return Promise.reject(`Command ${cmd} not found`);
      try {
        return Promise.resolve(handler(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
  });
}

export async function renderApp() {
  // The window starts past the first-start introduction, which has tests of its own.
  localStorage.setItem("tarnwick.quick-start.v1", "seen");
  render(
    <StrictMode>
      <ConfirmProvider>
        <App />
      </ConfirmProvider>
    </StrictMode>,
  );
  await settle();
}

export async function settle() {
  for (let round = 0; round < 5; round += 1) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
  }
}

export const calls = (shell: FakeShell, cmd: string) => shell.calls.filter((call) => call.cmd === cmd);
export const tabNames = () => Array.from(document.querySelectorAll(".repo-tab-name")).map((node) => node.textContent);
export const toastText = () => document.querySelector(".toast-card")?.textContent ?? "";

/** Every App test starts with an empty storage and fake timers, and leaves no page or shell behind. */
export function withAppTestLifecycle(): void {
  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers();
  });
  afterEach(() => {
    cleanup();
    removeFakeShell();
    vi.useRealTimers();
  });
}
