import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  deferred,
  installFakeShell,
  removeFakeShell,
  type FakeShell,
} from "../shared/testing/fakeShell";
import { REDUCED_MOTION_QUERY, StartupScreen } from "./StartupScreen";

// A reduced-motion preference the test can switch while the page runs.
function installMotionPreference(reduce: boolean) {
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  const list = {
    matches: reduce,
    media: REDUCED_MOTION_QUERY,
    addEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) =>
      listeners.add(listener),
    removeEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) =>
      listeners.delete(listener),
  };
  window.matchMedia = vi.fn((query: string) => {
    expect(query).toBe(REDUCED_MOTION_QUERY);
    return list as unknown as MediaQueryList;
  });
  return {
    change(matches: boolean) {
      list.matches = matches;
      listeners.forEach((listener) => listener({ matches } as MediaQueryListEvent));
    },
    listenerCount: () => listeners.size,
  };
}

function renderScreen() {
  return render(
    <StrictMode>
      <StartupScreen />
    </StrictMode>,
  );
}

function endAnimation(name: string, selector: string) {
  const target = document.querySelector(selector);
  if (!target) throw new Error(`no element ${selector}`);
  const event = new Event("animationend", { bubbles: true });
  Object.defineProperty(event, "animationName", { value: name });
  act(() => {
    target.dispatchEvent(event);
  });
}

const pressEscape = () => fireEvent.keyDown(window, { key: "Escape" });
const skipButton = () => screen.getByRole("button", { name: "Omitir animación y abrir Tarnwick" });
const retryButton = () => screen.queryByRole("button", { name: "Reintentar abrir Tarnwick" });
const settle = () => act(async () => {});
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

let shell: FakeShell;
let motion: ReturnType<typeof installMotionPreference>;
let readyCalls: () => number;

beforeEach(() => {
  vi.useFakeTimers();
  motion = installMotionPreference(false);
  shell = installFakeShell({ windowLabel: "startup" });
  readyCalls = () => shell.calls.filter((call) => call.cmd === "startup_ready").length;
});

afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
  // @ts-expect-error jsdom has no matchMedia of its own
  delete window.matchMedia;
});

describe("StartupScreen", () => {
  it("shows the brand intro, the tagline and the status line", () => {
    renderScreen();
    const page = screen.getByTestId("desktop-startup");
    expect(page.tagName).toBe("MAIN");
    expect(page).toBe(screen.getByRole("main", { name: "Bienvenida a Tarnwick" }));
    expect(page.querySelector(".desktop-startup-brand svg")?.getAttribute("data-intro")).toBe("true");
    expect(screen.getByText("Tu Git, bajo tu control.").className).toBe("desktop-startup-tagline");
    expect(screen.getByRole("status").textContent).toBe("Abriendo Tarnwick…");
  });

  it("reports readiness with no arguments when the arm's intro animation ends", async () => {
    renderScreen();
    endAnimation("twq-start-upper", ".twq-upper");
    await settle();
    expect(shell.calls).toEqual([{ cmd: "startup_ready", args: {} }]);
  });

  it.each([
    ["head", "twq-start-head", ".twq-head"],
    ["forearm", "twq-start-fin", ".twq-forearm"],
    ["blink", "twq-start-blink", ".twq-eye"],
    ["wordmark", "twq-start-wordmark", ".twq-wordmark"],
  ])("ignores the end of the %s animation", (_name, animation, selector) => {
    renderScreen();
    endAnimation(animation, selector);
    expect(readyCalls()).toBe(0);
  });

  it.each([
    ["Escape", pressEscape],
    ["the skip button", () => fireEvent.click(skipButton())],
  ])("reports readiness on %s", (_name, trigger) => {
    renderScreen();
    trigger();
    expect(readyCalls()).toBe(1);
  });

  it("reports readiness at 3,600 ms when the intro end never arrives", () => {
    renderScreen();
    advance(3599);
    expect(readyCalls()).toBe(0);
    advance(1);
    expect(readyCalls()).toBe(1);
  });

  it("reports at the first render when reduced motion is preferred", () => {
    motion = installMotionPreference(true);
    renderScreen();
    expect(readyCalls()).toBe(1);
  });

  it("reports when reduced motion becomes preferred later, not when it is dropped", () => {
    renderScreen();
    act(() => motion.change(false));
    expect(readyCalls()).toBe(0);
    act(() => motion.change(true));
    expect(readyCalls()).toBe(1);
  });

  it("calls once however many triggers fire while the call is in flight or after it succeeded", async () => {
    const answer = deferred();
    shell.respondWith(() => answer.promise);
    renderScreen();

    endAnimation("twq-start-upper", ".twq-upper");
    pressEscape();
    fireEvent.click(skipButton());
    act(() => motion.change(true));
    advance(3600);
    expect(readyCalls()).toBe(1);

    answer.resolve(null);
    await settle();
    pressEscape();
    fireEvent.click(skipButton());
    advance(10_000);
    expect(readyCalls()).toBe(1);
    expect(screen.getByRole("status").textContent).toBe("Abriendo Tarnwick…");
  });

  it("offers a retry after a rejection without showing the error text", async () => {
    shell.respondWith(() => Promise.reject("Ventana de inicio desconocida"));
    renderScreen();
    pressEscape();
    await settle();

    expect(retryButton()).not.toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
    expect(document.body.textContent).not.toContain("Ventana de inicio desconocida");
  });

  it.each([
    ["Escape", pressEscape],
    ["the skip button", () => fireEvent.click(skipButton())],
    ["the retry button", () => fireEvent.click(retryButton()!)],
  ])("calls again on %s after a rejection, with the status line back", async (_name, trigger) => {
    const second = deferred();
    shell.respondWith(() => Promise.reject("Ventana de inicio desconocida"));
    renderScreen();
    pressEscape();
    await settle();
    shell.respondWith(() => second.promise);

    trigger();

    expect(readyCalls()).toBe(2);
    expect(retryButton()).toBeNull();
    expect(screen.getByRole("status").textContent).toBe("Abriendo Tarnwick…");
  });

  it("does not fire the timer a second time after the call it made was rejected", async () => {
    shell.respondWith(() => Promise.reject("Ventana de inicio desconocida"));
    renderScreen();
    advance(3600);
    await settle();
    expect(readyCalls()).toBe(1);

    advance(60_000);
    expect(readyCalls()).toBe(1);
    expect(retryButton()).not.toBeNull();
  });

  it("never calls the backend outside the desktop shell", () => {
    removeFakeShell();
    renderScreen();
    pressEscape();
    fireEvent.click(skipButton());
    endAnimation("twq-start-upper", ".twq-upper");
    advance(3600);
    expect(shell.calls).toEqual([]);
    expect(screen.getByRole("status").textContent).toBe("Abriendo Tarnwick…");
  });

  it("removes its timer and listeners when torn down", () => {
    const { unmount } = renderScreen();
    unmount();
    pressEscape();
    act(() => motion.change(true));
    advance(3600);
    expect(readyCalls()).toBe(0);
    expect(motion.listenerCount()).toBe(0);
  });

  it("waits for an animation the brand style sheet gives the upper arm", () => {
    const brandStyles = readFileSync(resolve(import.meta.dirname, "../brand/brand.css"), "utf8");
    expect(brandStyles).toMatch(
      /\[data-intro="true"\] \.twq-upper \{\s*animation: twq-start-upper 2\.6s ease-in-out both;/,
    );
  });
});
