import { describe, expect, it } from "vitest";
import type { RebaseTodoAction, RebaseTodoItem } from "../shared/backend/clients";
import { readInteractivePreview, readRebaseOperation, readRebasePreview } from "../shared/backend/clients";
import { BackendError } from "../shared/backend/errors";
import { aheadSentence, previewStatusText, publishedSentence, startFailure, workspaceLine } from "./messages";
import { EARLY_SQUASH_MESSAGE, movePlanItem, NOTHING_KEPT_MESSAGE, planAcceptable, planProblem } from "./plan";
import { COMMITS, interactivePreview, operation, planCommit, readyPreview } from "./testDoubles";

const plan = (...actions: RebaseTodoAction[]): RebaseTodoItem[] => actions.map((action, index) => ({ hash: COMMITS[index]?.hash ?? `h${index}`, action, message: "" }));

describe("planProblem", () => {
  it.each<[string, RebaseTodoAction[], string | null]>([
    ["all picks", ["pick", "pick", "pick"], null],
    ["a squash after a pick", ["pick", "squash", "fixup"], null],
    ["a squash first", ["squash", "pick", "pick"], EARLY_SQUASH_MESSAGE],
    ["a fixup first", ["fixup", "reword", "pick"], EARLY_SQUASH_MESSAGE],
    ["a squash after only drops", ["drop", "squash", "pick"], EARLY_SQUASH_MESSAGE],
    ["a fixup after a drop after an edit", ["edit", "drop", "fixup"], null],
    ["only drops", ["drop", "drop", "drop"], NOTHING_KEPT_MESSAGE],
    ["a reword kept after drops", ["drop", "drop", "reword"], null],
    ["an empty plan", [], null],
  ])("%s", (_name, actions, expected) => {
    expect(planProblem(plan(...actions))).toBe(expected);
  });
});

describe("planAcceptable", () => {
  const preview = interactivePreview("feature", "main");
  it.each<[string, boolean, ReturnType<typeof interactivePreview> | null, RebaseTodoItem[], boolean]>([
    ["standard mode, whatever the plan", false, null, [], true],
    ["a full valid plan", true, preview, plan("pick", "reword", "fixup"), true],
    ["no interactive preview", true, null, plan("pick", "pick", "pick"), false],
    ["one commit missing", true, preview, plan("pick", "pick"), false],
    ["an early squash", true, preview, plan("squash", "pick", "pick"), false],
    ["a commit the preview did not offer", true, preview, [...plan("pick", "pick"), { hash: "f00", action: "pick", message: "" }], false],
    ["a commit twice", true, preview, [...plan("pick", "pick"), { hash: COMMITS[0].hash, action: "pick", message: "" }], false],
  ])("%s", (_name, interactive, shown, items, expected) => {
    expect(planAcceptable(interactive, shown, items)).toBe(expected);
  });

  it("moving stays inside the plan", () => {
    const items = plan("pick", "drop", "edit");
    expect(movePlanItem(items, 0, -1)).toEqual(items);
    expect(movePlanItem(items, 2, 1)).toEqual(items);
    expect(movePlanItem(items, 0, 1).map((item) => item.action)).toEqual(["drop", "pick", "edit"]);
  });
});

describe("rebase texts", () => {
  it.each([
    [0, " No se hizo push."],
    [1, " 1 commit publicado cambió de hash; el remoto todavía conserva la versión anterior y Push ofrecerá actualizarlo con force-with-lease."],
    [2, " 2 commits publicados cambiaron de hash; el remoto todavía conserva la versión anterior y Push ofrecerá actualizarlo con force-with-lease."],
  ])("published sentence for %i", (count, text) => {
    expect(publishedSentence(count)).toBe(text);
  });

  it.each([
    [0, ""],
    [1, " La rama queda con 1 commit pendiente de publicar."],
    [4, " La rama queda con 4 commits pendientes de publicar."],
  ])("ahead sentence for %i", (count, text) => {
    expect(aheadSentence(count)).toBe(text);
  });

  it.each([
    ["error: Your local changes to the following files would be overwritten by checkout:\n\ta.txt", "feature", "Tus cambios locales serían sobrescritos por esta operación en feature."],
    ["error: cannot rebase: You have unstaged changes.\nerror: Please commit or stash them.", "", "Tus cambios locales serían sobrescritos por esta operación."],
  ])("local changes told by the kind of %j", (message, source, detail) => {
    expect(startFailure(new BackendError(message, "would-overwrite"), source)).toEqual({ title: "No se puede iniciar el rebase", detail });
    // The words alone decide nothing.
    expect(startFailure(new BackendError(message, "git"), source).title).toBe("No se pudo iniciar el rebase");
  });

  it("a refusal by a lock file reads as the backend's sentence, by its kind", () => {
    const sentence = "Git no pudo crear su archivo de bloqueo porque ya existe «.git/index.lock», y ningún proceso de Git lo tiene.";
    expect(startFailure(new BackendError(sentence, "locked"), "x")).toEqual({ title: "No se pudo iniciar el rebase", detail: sentence });
    expect(startFailure(new BackendError(sentence, "git"), "x").detail).not.toBe(sentence);
  });

  it("any other failure reads as a failed start", () => {
    expect(startFailure("fatal: needed a single revision", "x").title).toBe("No se pudo iniciar el rebase");
  });

  it.each([
    ["up-to-date", "Ya está actualizada"],
    ["dirty", "No se puede iniciar el rebase"],
    ["unavailable", "No se puede usar esta rama"],
    ["incompatible", "Rebase no disponible"],
    ["same-branch", "Selecciona ramas distintas"],
    ["ready", "Lista para reescribir"],
    ["toString", "Lista para reescribir"],
  ])("status %s titles %s", (status, title) => {
    expect(previewStatusText(status).title).toBe(title);
  });

  it.each([
    ["no preview", null, 0, "Elige ramas para previsualizar", "Selecciona la rama a reescribir y la base para calcular el resultado."],
    ["no commits", readyPreview("feature", "main", { commitsToReapply: 0 }), 0, "Sin cambios por aplicar", "No se realizará ningún cambio."],
    ["the active branch", readyPreview("feature", "main"), 0, "Esta rama se reescribirá", "Esta operación reescribirá la rama activa."],
    ["another branch", readyPreview("topic", "main"), 0, "Workspace actual sin cambios", "Permanecerás en feature."],
    ["another branch and 1 change", readyPreview("topic", "main"), 1, "Workspace actual con 1 cambio", "Permanecerás en feature. Tus cambios actuales permanecerán sin modificar."],
    ["another branch and 4 changes", readyPreview("topic", "main"), 4, "Workspace actual con 4 cambios", "Permanecerás en feature. Tus cambios actuales permanecerán sin modificar."],
  ])("workspace line with %s", (_name, preview, changes, text, tooltip) => {
    expect(workspaceLine(preview, "feature", changes)).toEqual({ text, tooltip });
  });
});

/** A stored rebase as the backend writes it, with the given changes to it (of any shape). */
const stored = (change: Record<string, unknown> = {}) => ({ ...operation({ operationId: "op" }), ...change });

/** A rebase preview as the backend writes it, with the given changes to it. */
const preview = (change: Record<string, unknown> = {}) => ({ ...readyPreview("f", "m", { commitsToReapply: 1 }), ...change });

describe("rebase answers", () => {
  it("reads a stored record's null and empty texts as absent", () => {
    const record = readRebaseOperation(stored({ temporaryWorktreePath: "", failureDetail: "" }));
    expect(record).toMatchObject({ operationId: "op", temporaryWorktreePath: null, failureDetail: null, publishedCommits: 0, interactive: false, interactiveTodo: null, appliedCommits: null });
    expect(readRebaseOperation(null)).toBeNull();
  });

  it("keeps only plan steps with a hash and a known action", () => {
    const record = readRebaseOperation(
      stored({
        interactive: true,
        interactiveTodo: [
          { hash: "a", action: "pick", message: "" },
          { hash: "b", action: "PICK", message: "" },
          { hash: "", action: "drop", message: "" },
          { hash: "c", action: "reword", message: "m" },
        ],
      }),
    );
    expect(record?.interactiveTodo).toEqual([
      { hash: "a", action: "pick", message: "" },
      { hash: "c", action: "reword", message: "m" },
    ]);
  });

  it("reads previews, an empty reason as none", () => {
    expect(readRebasePreview(preview({ unavailableReason: "" }))).toMatchObject({ status: "ready", canRebase: true, commitsToReapply: 1, unavailableReason: null });
    const interactive = readInteractivePreview({ preview: preview(), commits: [planCommit("abcdef123", "s")] });
    expect(interactive.preview.sourceBranch).toBe("f");
    expect(interactive.commits).toMatchObject([{ hash: "abcdef123", shortHash: "abcdef1", subject: "s" }]);
  });
});
