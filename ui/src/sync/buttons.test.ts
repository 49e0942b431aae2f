import { describe, expect, it } from "vitest";
import { repositoryStatus } from "../shared/testing/fixtures";
import { syncButtons } from "./buttons";

const tracked = { name: "main", current: true, upstream: "origin/main", ahead: 0, behind: 0 };
const loose = { ...tracked, upstream: null };
const gone = { ...tracked, upstreamGone: true };

describe("synchronisation buttons", () => {
  it.each([
    // [ahead, behind, branch, running, rebase state, fetch, pull, push labels, pull title, push title]
    [0, 0, tracked, null, null, "Fetch", "Pull", "Push", "Integrar cambios del remoto en tu rama actual.", "No hay commits pendientes de enviar."],
    [1, 1, tracked, null, null, "Fetch", "Pull 1", "Push 1", "Integrar 1 commit pendiente del remoto.", "1 commit pendiente de publicar en origin/main."],
    [3, 2, tracked, null, null, "Fetch", "Pull 2", "Push 3", "Integrar 2 commits pendientes del remoto.", "3 commits pendientes de publicar en origin/main."],
    [-1, -4, tracked, null, null, "Fetch", "Pull", "Push", "Integrar cambios del remoto en tu rama actual.", "No hay commits pendientes de enviar."],
    [2, 0, loose, null, null, "Fetch", "Pull", "Push", "Integrar cambios del remoto en tu rama actual.", "Publicar la rama actual en un remoto."],
    [0, 0, gone, null, null, "Fetch", "Pull", "Push", "Integrar cambios del remoto en tu rama actual.", "Publicar la rama actual en un remoto."],
    [2, 1, tracked, "fetch", null, "Fetch…", "Pull 1", "Push 2", "Integrar 1 commit pendiente del remoto.", "2 commits pendientes de publicar en origin/main."],
    [2, 1, tracked, "pull", null, "Fetch", "Pull…", "Push 2", "Integrar 1 commit pendiente del remoto.", "2 commits pendientes de publicar en origin/main."],
    [2, 1, tracked, "push", null, "Fetch", "Pull 1", "Push…", "Integrar 1 commit pendiente del remoto.", "2 commits pendientes de publicar en origin/main."],
    [2, 0, tracked, null, { branch: "main", upstream: "origin/main" }, "Fetch", "Pull", "Push", "Integrar cambios del remoto en tu rama actual.", "La historia de main fue reescrita. Se publicará con force-with-lease para proteger los cambios remotos."],
  ] as const)("%#", (ahead, behind, branch, running, state, fetch, pull, push, pullTitle, pushTitle) => {
    const buttons = syncButtons({ status: repositoryStatus({ ahead, behind }), currentBranch: branch, running, flowBusy: false, rebasePushState: state });
    expect([buttons.fetch.label, buttons.pull.label, buttons.push.label]).toEqual([fetch, pull, push]);
    expect([buttons.pull.title, buttons.push.title]).toEqual([pullTitle, pushTitle]);
    expect(buttons.push.disabled).toBe(running !== null);
  });

  it("a gone upstream the status reports asks to publish, whatever the branch list says", () => {
    const buttons = syncButtons({ status: repositoryStatus({ upstream: "origin/main", upstreamGone: true }), currentBranch: tracked, running: null, flowBusy: false, rebasePushState: null });
    expect([buttons.push.label, buttons.push.title]).toEqual(["Push", "Publicar la rama actual en un remoto."]);
  });

  it.each([
    ["idle", {}, false, false],
    ["a flow action", {}, true, true],
    ["a rebase in progress", { rebaseInProgress: true }, false, true],
  ])("disabled during %s", (_name, change, flowBusy, disabled) => {
    const buttons = syncButtons({ status: repositoryStatus(change), currentBranch: tracked, running: null, flowBusy, rebasePushState: null });
    expect([buttons.fetch.disabled, buttons.pull.disabled, buttons.push.disabled]).toEqual([disabled, disabled, disabled]);
  });
});
