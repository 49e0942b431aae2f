import { describe, expect, it } from "vitest";
import type { GitTag } from "../shared/backend/clients/tags";
import { readTags, readTagTarget } from "../shared/backend/clients/tags";
import {
  creationPointLabel,
  filterTags,
  menuRemotes,
  primaryRemote,
  submitLabel,
  tagMessageProblem,
  tagNameProblem,
  tagRowDetail,
  tagRowTooltip,
  tagTipText,
} from "./tagRules";

const tag = (name: string, hash: string, subject: string, createdAt: string): GitTag => ({
  name,
  commitHash: hash,
  shortHash: hash.slice(0, 7),
  commitSubject: subject,
  createdAt,
});

const TAGS = [
  tag("v2.0.0", "abcdef0123456789", "Versión estable", "2024-05-20T10:00:00+02:00"),
  tag("v1.9.0", "abcdef0123456789", "Versión estable", "2024-05-02T09:00:00+02:00"),
  tag("Release-Ñandú", "1234567aaaaaaaa", "Primera entrega", "2023-11-01T08:00:00+01:00"),
  tag("sin-fecha", "fedcba9876543210", "", ""),
];

const remote = (name: string) => ({ name, fetchUrl: `file:///${name}`, pushUrl: `file:///${name}` });

describe("tagNameProblem", () => {
  it.each([
    ["", "Escribe un nombre para la etiqueta."],
    ["   ", "Escribe un nombre para la etiqueta."],
    [" v1", "El nombre de la etiqueta no es válido."],
    ["v1 ", "El nombre de la etiqueta no es válido."],
    ["-v1", "El nombre de la etiqueta no es válido."],
    ["--upload-pack=x", "El nombre de la etiqueta no es válido."],
    ["v1..2", "«v1..2» no es un nombre de etiqueta válido."],
    ["v1 beta", "«v1 beta» no es un nombre de etiqueta válido."],
    ["v1:2", "«v1:2» no es un nombre de etiqueta válido."],
    ["v1~2", "«v1~2» no es un nombre de etiqueta válido."],
    ["rel/.hidden", "«rel/.hidden» no es un nombre de etiqueta válido."],
    ["v1.lock", "«v1.lock» no es un nombre de etiqueta válido."],
    ["v1.", "«v1.» no es un nombre de etiqueta válido."],
    ["a//b", "«a//b» no es un nombre de etiqueta válido."],
    ["v@{1}", "«v@{1}» no es un nombre de etiqueta válido."],
  ])("%j → %s", (name, message) => {
    expect(tagNameProblem(name)).toBe(message);
  });

  it.each(["v0.1.0", "release/2024-05", "versión-ñ", "v1@beta"])("accepts %s", (name) => {
    expect(tagNameProblem(name)).toBeNull();
  });
});

describe("tagMessageProblem", () => {
  it.each([
    ["  ", "Escribe un mensaje para la etiqueta."],
    ["x".repeat(501), "El mensaje de la etiqueta no puede superar 500 caracteres."],
    [`  ${"ñ".repeat(500)}  `, null],
    ["Versión 1", null],
  ])("%#", (message, expected) => {
    expect(tagMessageProblem(message)).toBe(expected);
  });
});

describe("filterTags", () => {
  it.each([
    ["", ["v2.0.0", "v1.9.0", "Release-Ñandú", "sin-fecha"]],
    ["  2024-05 ", ["v2.0.0", "v1.9.0"]],
    ["abcdef0", ["v2.0.0", "v1.9.0"]],
    ["fedcba9876543210", ["sin-fecha"]],
    ["RELEASE-ñANDÚ", ["Release-Ñandú"]],
    ["primera", ["Release-Ñandú"]],
    ["nada", []],
  ])("%j keeps %j", (search, names) => {
    expect(filterTags(TAGS, search).map((item) => item.name)).toEqual(names);
  });
});

describe("remotes", () => {
  it("pushes rows to origin and leaves it out of their menus; the sidebar menu offers every remote", () => {
    const remotes = [remote("upstream"), remote("origin")];
    expect(primaryRemote(remotes)).toBe("origin");
    expect(menuRemotes(remotes, true)).toEqual(["upstream"]);
    expect(menuRemotes(remotes, false)).toEqual(["upstream", "origin"]);
  });

  it("takes the first remote without origin, and none without remotes", () => {
    expect(primaryRemote([remote("backup"), remote("mirror")])).toBe("backup");
    expect(primaryRemote([])).toBeNull();
    expect(menuRemotes([], true)).toEqual([]);
  });
});

describe("texts", () => {
  const commit = { kind: "commit" as const, hash: "abcdef0123", shortHash: "abcdef0", subject: "Arreglo" };
  const branch = { kind: "branch" as const, branch: "main" };

  it.each([
    [commit, "lightweight", "El tag ligero apuntará al commit seleccionado abcdef0 y no guardará mensaje."],
    [commit, "annotated", "El tag anotado apuntará al commit seleccionado abcdef0 e incluirá mensaje y autoría."],
    [branch, "lightweight", "El tag ligero apuntará al commit exacto de la rama main y no guardará mensaje."],
    [branch, "annotated", "El tag anotado apuntará al commit exacto de la rama main e incluirá mensaje y autoría."],
    [null, "annotated", "El tag anotado apuntará al HEAD actual; el commit exacto aparece debajo. Los cambios sin commit no se incluyen."],
  ] as const)("tip for %j %s", (selection, mode, text) => {
    expect(tagTipText(selection, mode)).toBe(text);
  });

  it.each([
    [commit, "feature", "Commit seleccionado"],
    [branch, "feature", "Punta de main"],
    [null, "feature", "HEAD de feature"],
    [null, "", "HEAD del repositorio"],
  ] as const)("creation point of %j on %j", (selection, branchText, label) => {
    expect(creationPointLabel(selection, branchText)).toBe(label);
  });

  it.each([
    [null, "annotated", false, "Crear tag"],
    [branch, "annotated", false, "Crear tag anotado"],
    [branch, "lightweight", false, "Crear tag ligero"],
    [commit, "lightweight", true, "Creando…"],
  ] as const)("submit of %j %s creating=%s", (selection, mode, creating, label) => {
    expect(submitLabel(selection, mode, creating)).toBe(label);
  });

  it("row lines", () => {
    expect(tagRowDetail(TAGS[0])).toBe("abcdef0 · 2024-05-20");
    expect(tagRowDetail(TAGS[3])).toBe("fedcba9");
    expect(tagRowTooltip(TAGS[0])).toBe("Commit abcdef0123456789 · Versión estable");
    expect(tagRowTooltip(TAGS[3])).toBe("Commit fedcba9876543210");
  });
});

describe("tag answers", () => {
  it("keeps named tags with a hash and fills an empty short hash", () => {
    const tag = (name: string, commitHash: string, shortHash = "") => ({ name, commitHash, shortHash, commitSubject: "", createdAt: "" });
    const tags = readTags([
      { name: "v1", commitHash: "0123456789ab", shortHash: "0123456", commitSubject: "s", createdAt: "2024-01-01" },
      tag("", "0123456789ab"),
      tag("v0", ""),
      tag("v2", "abcdef012345"),
      "basura",
    ]);
    expect(tags).toEqual([
      { name: "v1", commitHash: "0123456789ab", shortHash: "0123456", commitSubject: "s", createdAt: "2024-01-01" },
      { name: "v2", commitHash: "abcdef012345", shortHash: "abcdef0", commitSubject: "", createdAt: "" },
    ]);
  });

  it("fails loudly in tests on an answer that lacks a field the backend always sends", () => {
    expect(() => readTags([{ name: "v2", commitHash: "abcdef012345" }])).toThrow(/"shortHash" should be a string/);
  });

  it("refuses a target without a commit", () => {
    expect(() => readTagTarget({ reference: "HEAD" })).toThrow();
    expect(readTagTarget({ reference: "HEAD", commitHash: "0123456789", shortHash: "0123456", subject: "x" }).reference).toBe("HEAD");
  });
});
