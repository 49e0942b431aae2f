import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultFramePreferences } from "../frame";
import { createSessionStore, useSession } from "../session";
import { deferred, installFakeShell, removeFakeShell } from "../shared/testing/fakeShell";
import { repositoryStatus } from "../shared/testing/fixtures";
import { usePreferences } from "./usePreferences";
import { useWorkspaceRestore } from "./useWorkspaceRestore";

afterEach(() => removeFakeShell());

// The start of a window whose saved workspace answers `workspace`, with the active repository's
// opening held until `opening` settles.
function start(workspace: () => unknown, opening: Promise<unknown>) {
  const store = startStore(workspace, opening);
  return renderHook(() =>
    useWorkspaceRestore({
      store,
      session: useSession(store),
      prefs: defaultFramePreferences,
      restorePreferences: vi.fn(),
      setPreference: vi.fn(),
      appearance: {} as never,
      setAppearance: vi.fn(),
      showMessage: vi.fn(),
    }),
  );
}

// The same start with the window's own preferences, which the test can change meanwhile.
function startWithPreferences(workspace: () => unknown) {
  const store = startStore(workspace, new Promise(() => undefined));
  return renderHook(() => {
    const { prefs, setPreference, restorePreferences } = usePreferences();
    const finished = useWorkspaceRestore({ store, session: useSession(store), prefs, restorePreferences, setPreference, appearance: {} as never, setAppearance: vi.fn(), showMessage: vi.fn() });
    return { prefs, setPreference, finished };
  });
}

function startStore(workspace: () => unknown, opening: Promise<unknown>) {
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
    showProgress: () => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() }),
    clearMessages: vi.fn(),
    updateProblemNotifications: vi.fn(),
    closeTerminal: vi.fn(),
    showPreferredView: vi.fn(),
    closeChooser: vi.fn(),
    openChooser: vi.fn(),
  });
  return store;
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

  it.each([
    ["the background fetch interval", { autoFetchIntervalMinutes: 1 }],
    ["the folder view, chosen back as it was", { compactFileTreePaths: false }],
  ] as const)("keeps %s chosen before the saved workspace arrived", async (_, chosen) => {
    const saved = deferred<unknown>();
    const { result } = startWithPreferences(() => saved.promise);
    act(() => result.current.setPreference(chosen));
    await act(async () => saved.resolve({ repositoryTabs: [], autoFetchIntervalMinutes: 5, compactFileTreePaths: true, mergeStrategy: "no-ff" }));
    await vi.waitFor(() => expect(result.current.finished).toBe(true));
    // The choice stands; the rest of the saved preferences are restored.
    expect(result.current.prefs).toEqual({ ...defaultFramePreferences, autoFetchIntervalMinutes: 5, compactFileTreePaths: true, mergeStrategy: "no-ff", ...chosen });
  });
});
