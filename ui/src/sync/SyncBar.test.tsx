import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { repositoryStatus } from "../shared/testing/fixtures";
import { syncButtons } from "./buttons";
import { SyncBar } from "./SyncBar";
import { SyncProgressCard } from "./SyncProgressCard";

afterEach(cleanup);

const tracked = { name: "main", current: true, upstream: "origin/main", ahead: 2, behind: 1 };

describe("SyncBar", () => {
  it("shows the counts and titles, and runs the action pressed", () => {
    const onRun = vi.fn();
    const buttons = syncButtons({ status: repositoryStatus({ ahead: 2, behind: 1 }), currentBranch: tracked, running: null, flowBusy: false, rebasePushState: null });
    render(<SyncBar buttons={buttons} onRun={onRun} />);
    const group = screen.getByRole("group", { name: "Sincronización" });
    const pull = within(group).getByRole("button", { name: "Pull 1" });
    expect(pull.getAttribute("title")).toBe("Integrar 1 commit pendiente del remoto.");
    expect(within(group).getByRole("button", { name: "Push 2" }).getAttribute("title")).toBe("2 commits pendientes de publicar en origin/main.");
    fireEvent.click(pull);
    expect(onRun).toHaveBeenCalledWith("pull");
  });

  it("while a push runs every button waits and Push reads Push…", () => {
    const buttons = syncButtons({ status: repositoryStatus({ ahead: 2 }), currentBranch: tracked, running: "push", flowBusy: false, rebasePushState: null });
    render(<SyncBar buttons={buttons} onRun={() => undefined} />);
    const all = within(screen.getByRole("group", { name: "Sincronización" })).getAllByRole("button");
    expect(all.map((button) => [button.textContent?.trim(), (button as HTMLButtonElement).disabled])).toEqual([
      ["Fetch", true],
      ["Pull", true],
      ["Push…", true],
    ]);
  });
});

describe("SyncProgressCard", () => {
  it.each([
    ["fetch", "transfer", "Fetch en curso", "fetch · repo", "Consultando el remoto…", "Buscando commits y ramas nuevos.", "origin/main"],
    ["pull", "transfer", "Pull en curso", "pull · repo", "Recibiendo cambios…", "Integrando el remoto en tu rama local.", "main"],
    ["push", "refresh", "Push en curso", "push · repo", "Actualizando el estado…", "Preparando la vista con el estado de Git.", "main"],
  ] as const)("%s in phase %s", (action, phase, label, eyebrow, title, detail, line) => {
    render(<SyncProgressCard card={{ action, phase, repoPath: "/repo", repoName: "repo", branch: "main", destination: "origin/main" }} />);
    const card = screen.getByRole("status", { name: label });
    expect(card.querySelector(".sync-progress-eyebrow")?.textContent).toBe(eyebrow);
    expect(card.querySelector(".sync-progress-title")?.textContent).toBe(title);
    expect(card.querySelector(".sync-progress-detail")?.textContent).toBe(detail);
    expect(card.querySelector(".sync-progress-destination")?.textContent).toBe(line);
  });
});
