import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { IntroductionLayers } from "./IntroductionLayers";
import { INTRODUCTION_KEY } from "./introStorage";
import { useIntroduction, type IntroductionHost } from "./useIntroduction";

function host(overrides: Partial<IntroductionHost> = {}): IntroductionHost {
  return {
    desktop: true,
    loaded: true,
    savedCount: 0,
    tabCount: 0,
    hasRepository: false,
    opening: false,
    formOpen: false,
    closeOverlay: vi.fn(),
    closeChooser: vi.fn(),
    openChooser: vi.fn(),
    showHistory: vi.fn(),
    showChanges: vi.fn(),
    openRepositoryWithDialog: vi.fn(() => Promise.resolve()),
    openForm: vi.fn(),
    ...overrides,
  };
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("first start", () => {
  it.each([
    ["a fresh profile", host(), {}, true, "seen-after-finish"],
    ["saved repositories", host({ savedCount: 2 }), {}, false, "seen"],
    ["an open tab", host({ tabCount: 1 }), {}, false, "seen"],
    ["a stored preference", host(), { "tarnwick.appearance": "{}" }, false, "seen"],
    ["an old profile's key", host(), { "mosslantern.layout": "1" }, false, "seen"],
    ["the flag already set", host(), { [INTRODUCTION_KEY]: "seen" }, false, "seen"],
    ["a page outside the shell", host({ desktop: false }), {}, false, null],
  ])("with %s", (_name, input, stored: Record<string, string>, shown, flag) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    const { result } = renderHook(() => useIntroduction(input));
    expect(result.current.modeOpen).toBe(shown);
    if (flag === "seen-after-finish") {
      expect(localStorage.getItem(INTRODUCTION_KEY)).toBeNull();
      act(() => result.current.finishIntroduction());
      expect(result.current.modeOpen).toBe(false);
      expect(localStorage.getItem(INTRODUCTION_KEY)).toBe("seen");
    } else {
      expect(localStorage.getItem(INTRODUCTION_KEY)).toBe(flag);
    }
  });

  it("waits for the workspace to load", () => {
    const { result, rerender } = renderHook((input: IntroductionHost) => useIntroduction(input), { initialProps: host({ loaded: false }) });
    expect(result.current.modeOpen).toBe(false);
    rerender(host({ loaded: true }));
    expect(result.current.modeOpen).toBe(true);
  });

  it("shows the dialog when the storage cannot be read and ignores a refused write", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const { result } = renderHook(() => useIntroduction(host()));
    expect(result.current.modeOpen).toBe(true);
    act(() => result.current.finishIntroduction());
    expect(result.current.modeOpen).toBe(false);
  });
});

describe("tour", () => {
  it("walks six steps with a repository, switching views and going back", () => {
    const input = host({ hasRepository: true, tabCount: 1 });
    const { result } = renderHook(() => useIntroduction(input));
    act(() => result.current.startTour());
    expect(result.current.tour).toBe("repository");
    expect(result.current.withHome).toBe(false);
    expect(input.closeOverlay).toHaveBeenCalled();
    const walked: (string | null)[] = [];
    for (let i = 0; i < 5; i += 1) {
      act(() => result.current.tourNext());
      walked.push(result.current.tour);
    }
    expect(walked).toEqual(["branch", "branches", "history", "changes", "commit"]);
    expect(input.showChanges).toHaveBeenCalledTimes(1);
    act(() => result.current.tourBack());
    act(() => result.current.tourBack());
    expect(result.current.tour).toBe("history");
    act(() => result.current.tourNext());
    act(() => result.current.tourNext());
    act(() => result.current.tourNext());
    expect(result.current.tour).toBeNull();
    expect(localStorage.getItem(INTRODUCTION_KEY)).toBe("seen");
  });

  it("returns to the setup step when the folder dialog is cancelled, and goes on once a repository opens", async () => {
    const input = host({ savedCount: 1 });
    const { result, rerender } = renderHook((props: IntroductionHost) => useIntroduction(props), { initialProps: input });
    act(() => result.current.startTour());
    expect(result.current.tour).toBe("home");
    act(() => result.current.tourNext());
    expect(input.openChooser).toHaveBeenCalled();
    expect(result.current.tour).toBe("setup");

    await act(async () => result.current.tourChoose("open"));
    expect(result.current.tour).toBe("setup");

    act(() => result.current.tourChoose("clone"));
    expect(input.openForm).toHaveBeenCalledWith("clone");
    expect(result.current.tour).toBe("waiting");
    rerender({ ...input, formOpen: true });
    expect(result.current.tour).toBe("waiting");
    rerender({ ...input, formOpen: false });
    expect(result.current.tour).toBe("setup");

    act(() => result.current.tourChoose("create"));
    rerender({ ...input, formOpen: true });
    rerender({ ...input, formOpen: true, hasRepository: true });
    expect(result.current.tour).toBe("repository");
    expect(input.showHistory).toHaveBeenCalled();
  });
});

describe("IntroductionLayers", () => {
  it("holds back the window's shortcuts while the guide is open", () => {
    const seen = vi.fn();
    window.addEventListener("keydown", seen);
    try {
      const { result } = renderHook(() => useIntroduction(host()));
      act(() => result.current.startQuickGuide());
      const view = render(<IntroductionLayers introduction={result.current} />);
      fireEvent.keyDown(document.body, { key: "k", ctrlKey: true });
      expect(seen).not.toHaveBeenCalled();
      view.unmount();
      fireEvent.keyDown(document.body, { key: "k", ctrlKey: true });
      expect(seen).toHaveBeenCalledTimes(1);
    } finally {
      window.removeEventListener("keydown", seen);
    }
  });

  it("numbers the tour's steps and leaves it on Escape", () => {
    const { result } = renderHook(() => useIntroduction(host({ hasRepository: true })));
    act(() => result.current.startTour());
    const view = render(<IntroductionLayers introduction={result.current} />);
    expect(screen.getByText("RECORRIDO · 01 / 06")).toBeTruthy();
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Salir del recorrido");
    fireEvent.keyDown(document.body, { key: "Escape" });
    view.rerender(<IntroductionLayers introduction={result.current} />);
    expect(result.current.tour).toBeNull();
    expect(screen.queryByText(/RECORRIDO/)).toBeNull();
  });
});
