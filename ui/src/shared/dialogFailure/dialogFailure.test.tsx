import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { BackendError } from "../backend/errors";
import { failureOptions, type ShowMessage } from "../notify";
import { DialogFailure } from "./DialogFailure";
import { useDialogNotices, type DialogNotice } from "./useDialogNotices";

afterEach(cleanup);

const GIT = "error: Your local changes to the following files would be overwritten by checkout:\n\ta.txt";
const SENTENCE = "Git se detuvo para no perder tus cambios sin commit en «a.txt».";
const refusal = new BackendError(SENTENCE, "would-overwrite", true, { detail: GIT });

function notices(open = true) {
  const shown: Parameters<ShowMessage>[] = [];
  const handle = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
  const showMessage: ShowMessage = (...args) => void shown.push(args);
  const showProgress = vi.fn(() => handle);
  const hook = renderHook(({ isOpen }) => useDialogNotices(isOpen, showMessage, showProgress), { initialProps: { isOpen: open } });
  return { hook, shown, handle, showProgress };
}

describe("a dialog's notices", () => {
  it("keeps a failure its command reports while it is open, with Git's words, and still reports it to the window", () => {
    const { hook, handle } = notices();
    act(() => hook.result.current.showProgress("Creando rama…").error(SENTENCE, undefined, failureOptions(refusal)));
    expect(hook.result.current.notice).toEqual({ type: "error", title: SENTENCE, details: GIT });
    expect(handle.error).toHaveBeenCalledWith(SENTENCE, undefined, expect.objectContaining({ details: GIT, errorKind: "would-overwrite" }));
  });

  it("keeps a warning whole and, under an action of the card's own, Git's words all the same", () => {
    const { hook, shown } = notices();
    act(() => hook.result.current.showMessage("No se eliminó", "warning", "Tiene commits propios.", { label: "Crear rama", run: () => undefined }, { details: GIT }));
    expect(hook.result.current.notice).toEqual({ type: "warning", title: "No se eliminó", message: "Tiene commits propios.", details: GIT });
    expect(shown).toHaveLength(1);
  });

  it.each([
    ["a new command's progress", (current: ReturnType<typeof useDialogNotices>) => void current.showProgress("Otra vez…")],
    ["a success", (current: ReturnType<typeof useDialogNotices>) => current.showMessage("Hecho", "success")],
    ["clear", (current: ReturnType<typeof useDialogNotices>) => current.clear()],
  ])("forgets the failure on %s", (_what, next) => {
    const { hook } = notices();
    act(() => hook.result.current.showMessage(SENTENCE, "error"));
    expect(hook.result.current.notice).not.toBeNull();
    act(() => next(hook.result.current));
    expect(hook.result.current.notice).toBeNull();
  });

  it("keeps nothing while the dialog is closed, and forgets what it kept when it closes", () => {
    const { hook, shown } = notices(false);
    act(() => hook.result.current.showMessage(SENTENCE, "error"));
    expect(hook.result.current.notice).toBeNull();
    expect(shown).toHaveLength(1);
    hook.rerender({ isOpen: true });
    act(() => hook.result.current.showMessage(SENTENCE, "error"));
    expect(hook.result.current.notice).not.toBeNull();
    hook.rerender({ isOpen: false });
    expect(hook.result.current.notice).toBeNull();
  });
});

describe("DialogFailure", () => {
  it("reads the sentence whole, folds Git's words behind «Ver detalles», and brings itself into sight for each new failure", () => {
    const scrolled = vi.fn();
    // jsdom draws nothing and has no scrollIntoView: the call is what is checked.
    Element.prototype.scrollIntoView = scrolled;
    onTestFinished(() => {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    });
    const notice: DialogNotice = { type: "error", title: SENTENCE, message: "Haz un commit.", details: GIT };
    const view = render(<DialogFailure notice={null} />);
    expect(screen.queryByRole("alert")).toBeNull();
    view.rerender(<DialogFailure notice={notice} />);
    const alert = screen.getByRole("alert");
    expect(alert.querySelector(".dialog-failure-title")?.textContent).toBe(SENTENCE);
    expect(alert.querySelector(".dialog-failure-message")?.textContent).toBe("Haz un commit.");
    const details = alert.querySelector("details") as HTMLDetailsElement;
    expect(details.open).toBe(false);
    expect(screen.getByText("Ver detalles").tagName).toBe("SUMMARY");
    fireEvent.click(screen.getByText("Ver detalles"));
    expect(alert.querySelector("pre")?.textContent).toBe(GIT);
    expect(scrolled).toHaveBeenCalledTimes(1);
    expect(scrolled).toHaveBeenCalledWith({ block: "nearest" });
    view.rerender(<DialogFailure notice={notice} />);
    expect(scrolled).toHaveBeenCalledTimes(1);
    view.rerender(<DialogFailure notice={{ ...notice }} />);
    expect(scrolled).toHaveBeenCalledTimes(2);
  });
});
