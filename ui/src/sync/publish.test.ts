import { describe, expect, it } from "vitest";
import { planPublish, promptPublishNotice } from "./publish";

const remote = (name: string) => ({ name, fetchUrl: `file:///${name}.git`, pushUrl: `file:///${name}.git` });
const branch = (upstream: string | null = null, upstreamGone = false) => ({ name: "feature", current: true, upstream, ahead: 1, behind: 0, upstreamGone });

describe("publish plan", () => {
  it.each([
    ["two remotes, none named: the dialog with origin", branch(), null, ["backup", "origin"], { kind: "dialog", preselected: "origin" }],
    ["two remotes without origin: the first", branch(), null, ["zeta", "alfa"], { kind: "dialog", preselected: "zeta" }],
    ["no remotes", branch(), null, [], { kind: "no-remote", message: "Añade un remoto antes de publicar una rama." }],
    [
      "one remote",
      branch(),
      null,
      ["origin"],
      { kind: "confirm", remote: "origin", upstream: null, description: "Se publicará «feature» y sus commits locales en «origin»." },
    ],
    [
      "a chosen remote",
      branch(),
      "backup",
      ["origin", "backup"],
      { kind: "confirm", remote: "backup", upstream: null, description: "Se publicará «feature» y sus commits locales en «backup»." },
    ],
    [
      "an upstream on the target keeps it",
      branch("origin/feature"),
      null,
      ["origin", "backup"],
      { kind: "confirm", remote: "origin", upstream: "origin/feature", description: "Se publicarán los cambios de «feature» en «origin»." },
    ],
    [
      "an upstream on another remote is not sent",
      branch("backup/feature"),
      "origin",
      ["origin", "backup"],
      { kind: "confirm", remote: "origin", upstream: null, description: "Se publicará «feature» y sus commits locales en «origin»." },
    ],
    [
      "a gone upstream is published afresh on the one remote",
      branch("origin/feature", true),
      null,
      ["origin"],
      { kind: "confirm", remote: "origin", upstream: null, description: "Se publicará «feature» y sus commits locales en «origin»." },
    ],
    [
      "a gone upstream is published afresh on a chosen remote",
      branch("origin/feature", true),
      "origin",
      ["origin", "backup"],
      { kind: "confirm", remote: "origin", upstream: null, description: "Se publicará «feature» y sus commits locales en «origin»." },
    ],
    ["a gone upstream with two remotes: the dialog", branch("origin/feature", true), null, ["backup", "origin"], { kind: "dialog", preselected: "origin" }],
    [
      "an upstream without a slash names the remote whole",
      branch("solo"),
      null,
      ["origin"],
      { kind: "confirm", remote: "solo", upstream: "solo", description: "Se publicarán los cambios de «feature» en «solo»." },
    ],
  ])("%s", (_name, target, chosen, names, plan) => {
    expect(planPublish(target, chosen, names.map(remote))).toEqual(plan);
  });
});

describe("publish prompt", () => {
  it.each([
    [[], "No hay un remoto configurado", "error", "Añade un remoto antes de publicar esta rama.", undefined],
    [["origin"], "Esta rama aún no está publicada", "warning", "Publica «feature» en «origin» para continuar.", "Publicar rama"],
    [["origin", "a", "b"], "Esta rama aún no está publicada", "warning", "Elige dónde publicar «feature» y vincularla a su rama remota.", "Elegir remoto"],
  ])("%j", (names, title, type, text, label) => {
    const notice = promptPublishNotice("feature", names.map(remote));
    expect([notice.title, notice.type, notice.text, notice.button?.label]).toEqual([title, type, text, label]);
    if (notice.button) expect(notice.button.ariaLabel).toBe("Publicar la rama feature");
  });
});
