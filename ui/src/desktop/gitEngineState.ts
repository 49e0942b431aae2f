// The page's Git state: the last environment checked, an installation in progress and its
// outcome. One store per page, so every view of it (the settings panel, the status button)
// agrees; it lives as long as the page does.

import { errorMessage } from "../shared/backend";
import { desktopClient, type GitEngineEnvironment, type GitInstallResult } from "../shared/backend/clients";

export type GitEngineStatus = "idle" | "checking" | "ready" | "error";

export interface GitEngineState {
  status: GitEngineStatus;
  environment: GitEngineEnvironment | null;
  version: string;
  error: string | null;
  installing: boolean;
  installMessage: string | null;
  pending: boolean;
}

export interface GitEngineBackend {
  environment: () => Promise<GitEngineEnvironment>;
  install: () => Promise<GitInstallResult>;
}

const INITIAL: GitEngineState = { status: "idle", environment: null, version: "", error: null, installing: false, installMessage: null, pending: false };

export function createGitEngineStore(backend: GitEngineBackend = { environment: desktopClient.gitEnvironment, install: desktopClient.installGit }, target: Window | undefined = globalThis.window) {
  let state = INITIAL;
  const listeners = new Set<() => void>();
  // Only the newest check's answer counts.
  let generation = 0;

  const set = (change: Partial<GitEngineState>) => {
    state = { ...state, ...change };
    for (const listener of listeners) listener();
  };

  const apply = (environment: GitEngineEnvironment) =>
    set({
      environment,
      version: environment.version ?? "",
      status: environment.compatible ? "ready" : "error",
      ...(environment.compatible ? { pending: false } : {}),
    });

  const check = async (): Promise<GitEngineEnvironment | null> => {
    const at = ++generation;
    set({ status: "checking", error: null });
    try {
      const environment = await backend.environment();
      if (at === generation) apply(environment);
      return environment;
    } catch (error) {
      if (at === generation) set({ status: "error", environment: null, version: "", error: errorMessage(error) });
      return null;
    }
  };

  const install = async (): Promise<void> => {
    set({ installing: true, error: null, installMessage: null });
    try {
      const result = await backend.install();
      generation++;
      apply(result.environment);
      set({ pending: result.pending, installMessage: result.message });
    } catch (error) {
      set({ error: errorMessage(error) });
    } finally {
      set({ installing: false });
    }
  };

  // While an installation waits for Git to appear, coming back to the window checks again.
  target?.addEventListener("focus", () => {
    if (state.pending) void check();
  });

  return {
    getState: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    check,
    install,
  };
}

export type GitEngineStore = ReturnType<typeof createGitEngineStore>;

let pageStore: GitEngineStore | null = null;

/** The page's one store, created on first use. */
export function gitEngineStore(): GitEngineStore {
  pageStore ??= createGitEngineStore();
  return pageStore;
}
