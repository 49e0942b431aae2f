// The worktree manager's notices in the real notification centre, while another repository's
// tab is the active one.
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useEffect } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useNotifications, type Notifications } from "../notifications";
import { centreSections } from "../notifications/centre";
import { ConfirmProvider } from "../shared/confirm";
import type { RepositoryTab } from "../shared/repository";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";
import { worktreeRecord } from "../shared/testing/fixtures";
import { WorktreeManager } from "../worktrees/WorktreeManager";

const shell = fakeShellForEachTest();
const REFUSAL = "La carpeta elegida para el worktree debe estar vacía o no existir.";

function Manager({ expose }: { expose: (notifications: Notifications) => void }) {
  const notifications = useNotifications({ root: "/otro", name: "otro", branch: "dev" });
  useEffect(() => {
    expose(notifications);
  });
  const tabs: RepositoryTab[] = [];
  const session = { getState: () => ({ tabs }), openInTab: vi.fn(), closeTab: vi.fn(), setTabs: vi.fn(), reload: vi.fn(() => Promise.resolve()) };
  return (
    <WorktreeManager
      repoPath="/r"
      repoName="r"
      branches={[{ name: "main", current: true, upstream: null, ahead: 0, behind: 0 }, { name: "fix", current: false, upstream: null, ahead: 0, behind: 0 }]}
      session={session}
      preferredCommit={null}
      onClose={vi.fn()}
      showMessage={notifications.showMessage}
      showProgress={notifications.showProgress}
    />
  );
}

beforeEach(() => localStorage.clear());

describe("worktree notices", () => {
  it("are filed under the manager's repository, and a later creation there settles a refused one", async () => {
    let refuse = true;
    shell.respondWith((cmd) => {
      if (cmd === "list_worktrees") return Promise.resolve([worktreeRecord("/r", { branch: "main", isMain: true })]);
      if (cmd === "create_worktree" && refuse) return Promise.reject({ message: REFUSAL, kind: "validation" });
      return Promise.resolve("");
    });
    let notifications: Notifications | null = null;
    render(
      <ConfirmProvider>
        <Manager expose={(value) => (notifications = value)} />
      </ConfirmProvider>,
    );
    await waitFor(() => expect(document.querySelectorAll(".worktree-row")).toHaveLength(1));
    const attention = () => centreSections(notifications!.entries).attention.map((entry) => [entry.title, entry.repositoryPath, entry.repositoryName, entry.branch]);

    fireEvent.change(screen.getByLabelText("Ubicación"), { target: { value: "/w/full" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear worktree" })));
    expect(attention()).toEqual([[REFUSAL, "/r", "r", undefined]]);

    refuse = false;
    fireEvent.change(screen.getByLabelText("Ubicación"), { target: { value: "/w/empty" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Crear worktree" })));
    await waitFor(() => expect(attention()).toEqual([]));
    expect(notifications!.entries.map((entry) => [entry.title, entry.repositoryPath, entry.status])).toEqual([
      ["Worktree «fix» creado.", "/r", "unread"],
      [REFUSAL, "/r", "read"],
    ]);
  });
});
