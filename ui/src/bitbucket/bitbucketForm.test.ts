import { describe, expect, it } from "vitest";
import type { BitbucketAccount, BitbucketRepository } from "../shared/backend/clients";
import {
  accountHandle,
  canSubmit,
  copyrightHolder,
  creationRequest,
  INITIAL_VALUES,
  isValidSlug,
  preselectProject,
  preselectWorkspace,
  projectChoices,
  projectOptions,
  workspaceOptions,
  type BitbucketFormContext,
  type BitbucketFormValues,
} from "./bitbucketForm";

function repository(workspace: string, projectKey: string | null, projectName: string | null): BitbucketRepository {
  return {
    uuid: `${workspace}-${projectKey}-${projectName}`,
    name: "r",
    fullName: `${workspace}/r`,
    workspace,
    description: null,
    isPrivate: true,
    webUrl: `https://bitbucket.org/${workspace}/r`,
    cloneUrl: `https://bitbucket.org/${workspace}/r.git`,
    avatarUrl: null,
    updatedAt: null,
    projectKey,
    projectName,
    parentFullName: null,
  };
}

const account: BitbucketAccount = { uuid: "{u}", accountId: "a1", username: "bea", displayName: "Bea Ruiz", avatarUrl: null };
const ready: BitbucketFormContext = { hasAccount: true, busy: false, creating: false, browsing: false };
const filled: BitbucketFormValues = { ...INITIAL_VALUES, workspace: "equipo", name: "mi-repo", destination: "/home/bea/Escritorio" };

describe("the workspace and project lists", () => {
  it("labels workspaces by name and slug", () => {
    expect(workspaceOptions([{ slug: "equipo", name: "Equipo", uuid: "", administrator: false }])).toEqual([{ value: "equipo", label: "Equipo · equipo" }]);
  });

  it("gathers one project per key of the chosen workspace, named by its last repository", () => {
    const repositories = [
      repository("equipo", "P1", "Alpha"),
      repository("otro", "P9", "Ajeno"),
      repository("equipo", "P2", null),
      repository("equipo", null, "Sin proyecto"),
      repository("equipo", "", "Vacío"),
      repository("equipo", "P1", "Beta"),
    ];
    const projects = projectOptions(repositories, "equipo");
    expect(projectChoices(projects)).toEqual([
      { value: "", label: "Proyecto predeterminado de Bitbucket" },
      { value: "P1", label: "Beta · P1" },
      { value: "P2", label: "P2 · P2" },
    ]);
    expect(preselectProject("", projects)).toBe("P1");
    expect(preselectProject("P2", projects)).toBe("P2");
    expect(preselectProject("P9", [])).toBe("");
  });

  it("keeps a listed workspace, else takes the first", () => {
    const workspaces = [
      { slug: "a", name: "A", uuid: "", administrator: false },
      { slug: "b", name: "B", uuid: "", administrator: true },
    ];
    expect(preselectWorkspace("b", workspaces)).toBe("b");
    expect(preselectWorkspace("z", workspaces)).toBe("a");
    expect(preselectWorkspace("z", [])).toBe("");
  });
});

describe("the slug", () => {
  it.each([
    ["a", true],
    ["my-repo", true],
    ["r".repeat(62), true],
    ["r".repeat(63), false],
    ["  my-repo  ", true],
    ["repo.", false],
    [".repo", false],
    ["-repo", false],
    ["re po", false],
    ["repó", false],
    ["", false],
    ["   ", false],
  ])("%j valid: %s", (slug, valid) => {
    expect(isValidSlug(slug)).toBe(valid);
  });
});

describe("when the form may be sent", () => {
  const cases: [string, Partial<BitbucketFormValues>, Partial<BitbucketFormContext>, boolean][] = [
    ["a complete form", {}, {}, true],
    ["no account", {}, { hasAccount: false }, false],
    ["no workspace", { workspace: "" }, {}, false],
    ["an invalid slug", { name: "repo." }, {}, false],
    ["a description of 350 units", { description: "d".repeat(350) }, {}, true],
    ["a description of 351 units", { description: "d".repeat(351) }, {}, false],
    ["create and open with a blank destination", { openAfterCreate: true, destination: " " }, {}, false],
    ["create and open with a destination", { openAfterCreate: true }, {}, true],
    ["the dialog is busy", {}, { busy: true }, false],
    ["a creation runs", {}, { creating: true }, false],
    ["the folder picker is open", {}, { browsing: true }, false],
  ];
  it.each(cases)("%s", (_name, values, context, expected) => {
    expect(canSubmit({ ...filled, ...values }, { ...ready, ...context })).toBe(expected);
  });
});

describe("the creation request", () => {
  it("sends the trimmed slug, null for the default project and the licence holder", () => {
    expect(creationRequest({ ...filled, name: " mi-repo ", description: " Algo ", license: "mit" }, account, 2031)).toEqual({
      workspace: "equipo",
      projectKey: null,
      name: "mi-repo",
      description: "Algo",
      isPrivate: true,
      initializeReadme: true,
      gitignoreTemplate: null,
      licenseTemplate: "mit",
      licenseYear: 2031,
      copyrightHolder: "Bea Ruiz",
    });
    expect(creationRequest({ ...filled, project: "P1" }, account, 2031).projectKey).toBe("P1");
  });

  it.each([
    [{ displayName: "  Bea Ruiz " }, "Bea Ruiz"],
    [{ displayName: "   " }, "bea"],
    [{ displayName: " ", username: null }, null],
    [{ displayName: "", username: "  " }, null],
  ])("names the licence holder from %j", (changes, holder) => {
    expect(copyrightHolder({ ...account, ...changes })).toBe(holder);
  });

  it("shows the user name, else the display name, on the account line", () => {
    expect(accountHandle(account)).toBe("@bea");
    expect(accountHandle({ ...account, username: null })).toBe("Bea Ruiz");
  });
});
