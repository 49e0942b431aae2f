import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../shared/confirm";
import { installFakeShell, removeFakeShell, type FakeShell } from "../shared/testing/fakeShell";
import { TagsView, type TagsViewProps } from "./TagsView";

let shell: FakeShell;
const progress = { success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismiss: vi.fn() };
const HEAD = { reference: "HEAD", commitHash: "aaaaaaa1111111", shortHash: "aaaaaaa", subject: "Cabeza" };
const tag = (name: string) => ({ name, commitHash: HEAD.commitHash, shortHash: "aaaaaaa", commitSubject: "", createdAt: "" });

beforeEach(() => {
  shell = installFakeShell({ respond: (cmd) => Promise.resolve(cmd === "resolve_tag_target" ? HEAD : "") });
});

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function renderView(props: Partial<TagsViewProps> = {}) {
  render(
    <ConfirmProvider>
      <TagsView
        repoPath="/r"
        branchText=""
        tags={[]}
        remotes={[]}
        firstLoad={false}
        loading={false}
        syncRunning={false}
        showMessage={vi.fn()}
        showProgress={vi.fn(() => progress)}
        reloadTags={vi.fn(() => Promise.resolve())}
        {...props}
      />
    </ConfirmProvider>,
  );
}

describe("TagsView", () => {
  it.each([
    [[], "0 tags"],
    [[tag("v1")], "1 tag"],
    [[tag("v1"), tag("v2")], "2 tags"],
  ])("counts %j as %s", (tags, count) => {
    renderView({ tags });
    expect(screen.getByText(count)).toBeTruthy();
  });

  it("has no search, says when there are no tags, and creates annotated tags on HEAD", async () => {
    renderView();
    expect(screen.queryByPlaceholderText("Buscar tags…")).toBeNull();
    expect(screen.getByText("No hay etiquetas locales creadas.")).toBeTruthy();
    expect(await screen.findByText("HEAD del repositorio ·", { exact: false })).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("v0.1.0"), { target: { value: "v3" } });
    const submit = screen.getByRole("button", { name: "Crear tag" }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("Describe esta versión…"), { target: { value: "Tres" } });
    await act(async () => fireEvent.click(submit));
    await waitFor(() => expect(shell.calls.some((call) => call.cmd === "create_tag")).toBe(true));
    expect(shell.calls.find((call) => call.cmd === "create_tag")?.args).toMatchObject({ name: "v3", message: "Tres", annotated: true, targetCommitHash: HEAD.commitHash });
  });
});
