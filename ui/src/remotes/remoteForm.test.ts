import { describe, expect, it } from "vitest";
import type { GitRemote } from "../shared/repository";
import { addNameHint, canAdd, canSaveEdit, defaultRemoteName, editHints, editPayload, initialEditFields, projectRepository, remoteCountLabel } from "./remoteForm";

const remote = (name: string, fetchUrl = `https://example.com/${name}.git`, pushUrl = fetchUrl): GitRemote => ({ name, fetchUrl, pushUrl });

describe("the proposed name of a new remote", () => {
  it.each([
    [[], "origin"],
    [["origin"], "upstream"],
    [["origin", "upstream"], "remote-2"],
    [["origin", "upstream", "remote-2", "remote-4"], "remote-3"],
    // Exact comparison: another spelling does not take the name.
    [["Origin"], "origin"],
  ])("with %j proposes %s", (names, expected) => {
    expect(defaultRemoteName(names.map((name) => remote(name)))).toBe(expected);
  });
});

describe("adding", () => {
  const remotes = [remote("origin"), remote("upstream")];
  it.each([
    ["ORIGIN", "https://x", false, "Ya existe un remoto con este nombre."],
    ["  origin ", "https://x", false, "Ya existe un remoto con este nombre."],
    ["fork", "https://x", true, "El nombre que verás en este repositorio."],
    ["fork", "   ", false, "El nombre que verás en este repositorio."],
    ["   ", "https://x", false, "El nombre que verás en este repositorio."],
  ])("name %j with URL %j: enabled %s, hint %s", (name, fetchUrl, enabled, hint) => {
    expect(canAdd(remotes, { name, fetchUrl, pushUrl: "" }, false)).toBe(enabled);
    expect(addNameHint(remotes, name).text).toBe(hint);
  });

  it("is refused while something runs", () => {
    expect(canAdd(remotes, { name: "fork", fetchUrl: "https://x", pushUrl: "" }, true)).toBe(false);
  });

  it("counts the remotes", () => {
    expect([0, 1, 2].map(remoteCountLabel)).toEqual(["0 remotos configurados", "1 remoto configurado", "2 remotos configurados"]);
  });
});

describe("editing", () => {
  const upstream = remote("upstream", "https://example.com/u.git", "");
  const remotes = [remote("origin"), upstream];

  it("shows the fetch URL in the push field of a remote without its own push URL", () => {
    expect(initialEditFields(upstream)).toEqual({ name: "upstream", fetchUrl: "https://example.com/u.git", pushUrl: "https://example.com/u.git" });
  });

  it.each([
    [{ name: "" }, "Escribe un nombre para el remoto.", "Dirección desde la que obtendrás cambios.", false],
    [{ name: "ORIGIN" }, "Ya existe otro remoto con este nombre.", "Dirección desde la que obtendrás cambios.", false],
    [{ name: "UPSTREAM" }, "Renombrar conserva el seguimiento de sus ramas.", "Dirección desde la que obtendrás cambios.", true],
    [{ fetchUrl: "  " }, "Renombrar conserva el seguimiento de sus ramas.", "La URL de Fetch / Pull es obligatoria.", false],
    [{ name: " upstream " }, "Renombrar conserva el seguimiento de sus ramas.", "Dirección desde la que obtendrás cambios.", false],
  ])("%j gives the hints %s / %s and saving %s", (change, nameHint, fetchHint, enabled) => {
    const fields = { ...initialEditFields(upstream), ...change };
    const hints = editHints(remotes, upstream, fields);
    expect([hints.name.text, hints.fetchUrl.text]).toEqual([nameHint, fetchHint]);
    expect(canSaveEdit(remotes, upstream, fields, false)).toBe(enabled);
  });

  it("sends only the URLs that changed, trimmed, and an emptied push field as an empty text", () => {
    const base = initialEditFields(upstream);
    expect(editPayload(upstream, { ...base, name: " mirror " })).toEqual({ oldName: "upstream", newName: "mirror", fetchUrl: null, pushUrl: null });
    expect(editPayload(upstream, { ...base, pushUrl: "" })).toEqual({ oldName: "upstream", newName: "upstream", fetchUrl: null, pushUrl: "" });
    expect(editPayload(upstream, { ...base, fetchUrl: " https://example.com/v.git " })).toEqual({
      oldName: "upstream",
      newName: "upstream",
      fetchUrl: "https://example.com/v.git",
      pushUrl: null,
    });
  });

  it("never writes a masked URL back when only the name changes", () => {
    const masked = remote("origin", "https://***@github.com/o/r.git", "https://***@github.com/o/r.git");
    expect(editPayload(masked, { ...initialEditFields(masked), name: "main" })).toMatchObject({ fetchUrl: null, pushUrl: null });
  });
});

describe("the project's repository on a provider", () => {
  it.each([
    [[remote("origin", "git@github.com:me/app.git"), remote("upstream", "https://github.com/org/app.git")], "GitHub", "org/app · upstream"],
    [[remote("b", "https://github.com/b/app"), remote("a", "https://github.com/a/app")], "GitHub", "a/app · a"],
    [[remote("origin", "https://user:token@github.com/me/app.git")], "GitHub", "me/app · origin"],
    [[remote("origin", "https://gitlab.com/group/sub/app.git")], "GitLab", "group/sub/app · origin"],
    [[remote("origin", "https://github.com/me/app.git")], "Bitbucket", null],
    [[remote("origin", "https://user@github.com:8443/me/app.git")], "GitHub", null],
  ] as const)("%j on %s", (remotes, provider, expected) => {
    const found = projectRepository(remotes, provider);
    expect(found ? `${found.fullName} · ${found.remoteName}` : null).toBe(expected);
  });

  it("splits owner and repository", () => {
    expect(projectRepository([remote("origin", "https://gitlab.com/group/sub/app.git")], "GitLab")).toEqual({ remoteName: "origin", fullName: "group/sub/app", owner: "group/sub", repository: "app" });
  });
});
