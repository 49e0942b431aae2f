import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultFramePreferences } from "../frame";
import { createSessionStore, useSession } from "../session";
import { deferred, installFakeShell, removeFakeShell } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { useWorkspaceRestore } from "./useWorkspaceRestore";

afterEach(() => removeFakeShell());

// The start of a window whose saved workspace answers `workspace`, with the active repository's
// opening held until `opening` settles.
function start(workspace: () => unknown, opening: Promise<unknown>) {
  installFakeShell({
    respond: async (cmd) => {
      if (cmd === "load_workspace_state") return workspace();
      if (cmd === "list_saved_repositories") return [];
      if (cmd === "inspect_repository") return opening;
      if (cmd.startsWith("list_")) return [];
      return null;
    },
  });
  const store = createSessionStore();
  store.attach({
    showMessage: vi.fn(),
    showProgress: () => ({ success: vi.fn(), error: vi.fn(), dismiss: vi.fn() }),
    clearMessages: vi.fn(),
    updateProblemNotifications: vi.fn(),
    closeTerminal: vi.fn(),
    showPreferredView: vi.fn(),
    closeChooser: vi.fn(),
    openChooser: vi.fn(),
  });
  return renderHook(() =>
    useWorkspaceRestore({
      store,
      session: useSession(store),
      prefs: defaultFramePreferences,
      setPrefs: vi.fn(),
      setPreference: vi.fn(),
      appearance: {} as never,
      setAppearance: vi.fn(),
      showMessage: vi.fn(),
    }),
  );
}

const settle = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));

describe("the workspace restore", () => {
  it("answers finished only once the saved active repository has been opened again", async () => {
    const opening = deferred<unknown>();
    const saved = { repositoryTabs: [{ root: "/w/r", name: "r", branch: "main" }], activeRepositoryPath: "/w/r" };
    const { result } = start(() => saved, opening.promise);
    await settle();
    expect(result.current).toBe(false);
    await act(async () => opening.resolve(repositoryStatus({ root: "/w/r", name: "r" })));
    await vi.waitFor(() => expect(result.current).toBe(true));
  });

  it.each([
    ["without an active repository", () => ({ repositoryTabs: [] })],
    [
      "when the saved workspace cannot be read",
      () => {
        throw "La configuración local está dañada.";
      },
    ],
  ])("answers finished %s", async (_, workspace) => {
    const { result } = start(workspace, new Promise(() => undefined));
    await vi.waitFor(() => expect(result.current).toBe(true));
  });
});
