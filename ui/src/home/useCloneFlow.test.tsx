import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../shared/testing/fakeShell";
import { useCloneFlow, type CloneFlowHost } from "./useCloneFlow";

afterEach(() => removeFakeShell());

describe("useCloneFlow", () => {
  it("says in Spanish that the repository is not there, with Git's text as the details, not the message", async () => {
    // git 2.39.5, `git clone /tmp/cap/nope y`, under the backend's sentence.
    const text = "Cloning into 'y'...\nfatal: repository '/tmp/cap/nope' does not exist";
    const sentence = "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él.";
    installFakeShell({ respond: () => Promise.reject({ message: sentence, kind: "repository-unavailable", fromGit: true, detail: text }) });
    const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
    const host: CloneFlowHost = {
      tabs: [],
      newTabId: null,
      busy: false,
      openInTab: vi.fn(() => Promise.resolve()),
      showMessage: vi.fn(),
      showProgress: vi.fn(() => progress),
    };
    const { result } = renderHook(() => useCloneFlow(host));
    const request = { url: "/tmp/cap/nope", destination: "/tmp/cap", folderName: "y", options: { shallow: false, sparse: false }, provider: "other" as const };
    let failure: unknown;
    await act(async () => {
      await result.current.run(request).catch((error: unknown) => (failure = error));
    });
    expect(progress.error).toHaveBeenCalledWith(sentence, undefined, {
      details: text,
      operation: "Clonar",
      repositoryPath: "/tmp/cap/y",
      repositoryName: "y",
      errorKind: "repository-unavailable",
    });
    expect((failure as Error).message).toBe(sentence);
  });
});
