import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BackendError } from "../shared/backend/errors";
import { presentFailure } from "../shared/backend/failures";
import { failureWithDetails, type MessageOptions, type ToastAction } from "../shared/notify";
import { NotificationIsland } from "./NotificationIsland";
import type { ToastLayout } from "./toastPlace";
import { useNotifications } from "./useNotifications";

// The card's place as the page's layout would give it: here, told by each test.
const layout = vi.hoisted(() => ({ current: { place: "bottom-end", titleOnly: false, held: false, docked: false } as ToastLayout }));
vi.mock("./toastPlace", async (original) => ({ ...(await original<typeof import("./toastPlace")>()), useToastPlace: () => layout.current }));

beforeEach(() => {
  layout.current = { place: "bottom-end", titleOnly: false, held: false, docked: false };
  localStorage.clear();
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// The refusals as the backend sends them: its sentence, with git 2.39.5's own words as the detail.
const NOT_MERGED = new BackendError(
  "La rama «para-cherry» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.",
  "branch-not-merged",
  true,
  {
    repositoryPath: "/r/app",
    detail: "error: The branch 'para-cherry' is not fully merged.\nIf you are sure you want to delete it, run 'git branch -D para-cherry'.",
  },
);
const STAGED_PART = new BackendError(
  "La parte preparada de stash@{0} choca con el estado actual del índice y Git no aplicó nada. El stash se conserva.",
  "stash-index-conflict",
  true,
  { repositoryPath: "/r/app", detail: "error: patch failed: c.txt:1\nerror: c.txt: patch does not apply\nconflicts in index. Try without --index." },
);
const NO_REPOSITORY = new BackendError("No hay ningún repositorio en «/tmp/nada», o no tienes acceso a él.", "repository-unavailable", true, {
  detail: "Cloning into 'y'...\nfatal: repository '/tmp/nada' does not exist",
});
const NO_APPLICATION = new BackendError("No se pudo abrir la carpeta del repositorio: No application is registered as handling this file", "io");
const PUSH_REFUSED = new BackendError(
  "To /srv/remoto.git\n ! [remote rejected] main -> main (pre-receive hook declined)\nerror: failed to push some refs to '/srv/remoto.git'",
  "git",
  true,
);

type Shown = [title: string, message: string | undefined, action: ToastAction | undefined, options: MessageOptions];

const CASES: [string, Shown, { visible: string[]; details: string | null }][] = [
  [
    "an unmerged branch kept (the sentence as the title)",
    [presentFailure(NOT_MERGED).text, undefined, undefined, failureWithDetails(NOT_MERGED)],
    { visible: ["La rama «para-cherry» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos."], details: NOT_MERGED.detail! },
  ],
  [
    "a stash whose staged part Git refused (the backend's sentence as the title)",
    [STAGED_PART.message, undefined, undefined, failureWithDetails(STAGED_PART)],
    { visible: [STAGED_PART.message], details: STAGED_PART.detail! },
  ],
  [
    "a clone of a missing path",
    [presentFailure(NO_REPOSITORY).text, undefined, undefined, failureWithDetails(NO_REPOSITORY, { operation: "Clonar" })],
    { visible: ["No hay ningún repositorio en «/tmp/nada», o no tienes acceso a él."], details: NO_REPOSITORY.detail! },
  ],
  [
    "the desktop's own words under a title of ours",
    ["No se pudo abrir la carpeta del repositorio.", presentFailure(NO_APPLICATION).text, undefined, failureWithDetails(NO_APPLICATION)],
    { visible: ["No se pudo abrir la carpeta del repositorio.", "No hay ninguna aplicación instalada para abrir este tipo de archivo."], details: NO_APPLICATION.message },
  ],
  [
    "Git's text as the title, no sentence known for it",
    [PUSH_REFUSED.message, undefined, undefined, failureWithDetails(PUSH_REFUSED)],
    { visible: [PUSH_REFUSED.message], details: null },
  ],
  [
    "the details shown as the message already",
    ["No se pudo completar Fetch", "fatal: 'origin' does not appear to be a git repository", undefined, { details: "fatal: 'origin' does not appear to be a git repository" }],
    { visible: ["No se pudo completar Fetch", "fatal: 'origin' does not appear to be a git repository"], details: null },
  ],
  [
    "a card whose own action leads to the details",
    ["No se pudo iniciar el merge", "Git no pudo completar la integración.", { label: "Ver detalles", run: () => undefined }, { details: "fatal: refusing to merge unrelated histories" }],
    { visible: ["No se pudo iniciar el merge", "Git no pudo completar la integración."], details: null },
  ],
];

describe("a failure's card", () => {
  it.each(CASES)("%s: shows the sentence, and Git's text only behind «Ver detalles»", (_, shown, expected) => {
    const { result } = renderHook(() => useNotifications({ root: "/r/app", name: "app", branch: "main" }));
    render(<NotificationIsland store={result.current.store} hideProgress={false} />);
    act(() => result.current.showMessage(shown[0], "error", shown[1], shown[2], shown[3]));
    const card = document.querySelector(".toast-card") as HTMLElement;
    const texts = Array.from(card.querySelectorAll(".toast-title, .toast-message")).map((node) => node.textContent);
    expect(texts).toEqual(expected.visible);
    const summary = Array.from(card.querySelectorAll("summary")).find((node) => node.textContent === "Ver detalles");
    if (expected.details === null) {
      expect(summary).toBeUndefined();
    } else {
      // Folded: Git's words are nowhere on the card until the user unfolds them.
      expect(card.textContent).not.toContain(expected.details.split("\n")[0]);
      expect(summary).toBeDefined();
    }
    // The centre keeps the technical text for its "Información técnica" either way.
    expect(result.current.entries[0]?.details).toBe(shown[3].details ?? shown[1]);
  });

  it("unfolds Git's text on «Ver detalles» and then stays until it is closed", () => {
    const { result } = renderHook(() => useNotifications(null));
    render(<NotificationIsland store={result.current.store} hideProgress={false} />);
    act(() => result.current.showMessage(STAGED_PART.message, "error", undefined, undefined, failureWithDetails(STAGED_PART)));
    const details = document.querySelector(".toast-details") as HTMLDetailsElement;
    act(() => {
      details.open = true;
      fireEvent(details, new Event("toggle"));
    });
    expect(details.querySelector("pre")?.textContent).toBe(STAGED_PART.detail);
    act(() => void vi.advanceTimersByTime(60_000));
    expect(screen.getByText(STAGED_PART.message)).toBeTruthy();
    act(() => fireEvent.click(screen.getByRole("button", { name: "Cerrar notificación" })));
    expect(result.current.store.current()).toBeNull();
  });

  // Unfolded, the card grows taller than the clear place beside the view's controls: it keeps
  // the text the user asked for instead of falling back to its title line, until folded again.
  it("keeps its whole text once unfolded where it would otherwise show its title line alone", () => {
    const { result } = renderHook(() => useNotifications(null));
    render(<NotificationIsland store={result.current.store} hideProgress={false} />);
    act(() => result.current.showMessage(STAGED_PART.message, "error", undefined, undefined, failureWithDetails(STAGED_PART)));
    const card = document.querySelector(".toast-card") as HTMLElement;
    const details = card.querySelector(".toast-details") as HTMLDetailsElement;
    const toggle = (open: boolean) =>
      act(() => {
        layout.current = { place: "bottom-end", titleOnly: true, held: false, docked: false };
        details.open = open;
        fireEvent(details, new Event("toggle"));
      });
    toggle(true);
    expect(card.classList.contains("is-title-only")).toBe(false);
    expect(details.querySelector("pre")?.textContent).toBe(STAGED_PART.detail);
    toggle(false);
    expect(card.classList.contains("is-title-only")).toBe(true);
  });

  it("closes by itself when left folded, and a new title drops the details of the old one", () => {
    const { result } = renderHook(() => useNotifications(null));
    render(<NotificationIsland store={result.current.store} hideProgress={false} />);
    act(() => result.current.showMessage(presentFailure(NOT_MERGED).text, "error", undefined, undefined, failureWithDetails(NOT_MERGED)));
    expect(result.current.store.current()?.details).toBe(NOT_MERGED.detail);
    act(() => void vi.advanceTimersByTime(5600));
    expect(result.current.store.current()).toBeNull();

    act(() => result.current.store.show({ type: "error", title: "No se pudo eliminar la rama", details: NOT_MERGED.detail }).success("Rama «para-cherry» eliminada."));
    expect(result.current.store.current()).toMatchObject({ title: "Rama «para-cherry» eliminada.", details: undefined });
    expect(document.querySelector(".toast-details")).toBeNull();
  });
});
