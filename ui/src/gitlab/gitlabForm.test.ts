import { describe, expect, it } from "vitest";
import type { GitLabCreationOptions } from "../shared/backend/clients";
import {
  canSubmit,
  creationRequest,
  INITIAL_VALUES,
  isValidBranch,
  isValidName,
  isValidPath,
  namespaceAfterRetry,
  namespaceOptions,
  placeText,
  preselectNamespace,
  proposePath,
  showsBranch,
  type GitLabFormContext,
  type GitLabFormValues,
} from "./gitlabForm";

const namespaces = [
  { id: 7, name: "Grupo", fullPath: "equipo", kind: "group" },
  { id: 3, name: "Ana", fullPath: "Ana", kind: "user" },
  { id: 9, name: "Otra", fullPath: "otra", kind: "user" },
];
const options: GitLabCreationOptions = { namespaces, gitignoreTemplates: [{ key: "Node", name: "Node" }], licenses: [{ key: "mit", name: "MIT License" }] };

const ready: GitLabFormContext = { hasAccount: true, canCreateProjects: true, options, optionsLoading: false, optionsError: "", busy: false, creating: false };
const filled: GitLabFormValues = { ...INITIAL_VALUES, name: "Mi proyecto", path: "mi-proyecto", namespace: "3", destination: "/home/ana/Escritorio" };

describe("the path proposed from a project name", () => {
  it.each([
    ["Mi Proyecto Ñandú", "mi-proyecto-nandu"],
    ["!!!", ""],
    ["  Hola   mundo  ", "hola-mundo"],
    ["a..b__c--d", "a-b-c-d"],
    ["version 1.2_beta", "version-1.2_beta"],
    ["-._Inicio._-", "inicio"],
    ["Café ﬁnal", "cafe-final"],
    ["日本語 app", "app"],
  ])("%j proposes %j", (name, path) => {
    expect(proposePath(name)).toBe(path);
  });

  it("keeps at most 255 units and never ends on a separator", () => {
    expect(proposePath("a".repeat(300))).toHaveLength(255);
    const cut = proposePath(`${"a".repeat(254)} b`);
    expect(cut).toBe("a".repeat(254));
    expect(isValidPath(cut)).toBe(true);
  });
});

describe("the field checks", () => {
  it.each([
    ["Mi proyecto", true],
    ["\tMi proyecto\t", true],
    ["   ", false],
    ["", false],
    ["Mi\tproyecto", false],
    ["a\u007fb", false],
    ["x".repeat(255), true],
    ["x".repeat(256), false],
  ])("name %j valid: %s", (name, valid) => {
    expect(isValidName(name)).toBe(valid);
  });

  it.each([
    ["a", true],
    ["a1", true],
    ["my-project", true],
    ["a.b_c", true],
    ["-a", false],
    ["a-", false],
    ["a--b", false],
    ["a._b", false],
    ["añb", false],
    [" a", false],
    ["a".repeat(255), true],
    ["a".repeat(256), false],
    ["", false],
  ])("path %j valid: %s", (path, valid) => {
    expect(isValidPath(path)).toBe(valid);
  });

  it.each([
    ["main", true],
    ["feature/x", true],
    ["feature//x", true],
    ["@", true],
    [" main", false],
    ["a/.b", false],
    ["a.lock", false],
    ["a/b.lock", false],
    ["a..b", false],
    ["a@{b", false],
    ["a~1", false],
    ["a^", false],
    ["a:b", false],
    ["a?", false],
    ["a*", false],
    ["a[b", false],
    ["a\\b", false],
    ["/a", false],
    ["a/", false],
    ["a.", false],
    ["a b", false],
    ["", false],
    ["b".repeat(256), false],
  ])("branch %j valid: %s", (branch, valid) => {
    expect(isValidBranch(branch)).toBe(valid);
  });
});

describe("when the form may be sent", () => {
  const cases: [string, Partial<GitLabFormValues>, Partial<GitLabFormContext>, boolean][] = [
    ["a complete form", {}, {}, true],
    ["no account", {}, { hasAccount: false }, false],
    ["a read-only session", {}, { canCreateProjects: false }, false],
    ["a path of symbols only (proposed empty)", { name: "!!!", path: "" }, {}, false],
    ["an invalid hidden branch", { initializeReadme: false, defaultBranch: "a..b" }, {}, false],
    ["a description of 500 units", { description: "d".repeat(500) }, {}, true],
    ["a description of 501 units", { description: "d".repeat(501) }, {}, false],
    ["no namespace chosen while some are listed", { namespace: "" }, {}, false],
    ["a namespace no longer listed", { namespace: "42" }, {}, false],
    ["no namespace when none is listed", { namespace: "" }, { options: { ...options, namespaces: [] } }, true],
    ["options still loading", {}, { optionsLoading: true }, false],
    ["options failed, SAST ticked, no template", { enableSast: true }, { options: null, optionsError: "sin red" }, true],
    ["options failed with a template chosen", { gitignore: "Node" }, { options: null, optionsError: "sin red" }, false],
    ["create and open without a destination", { openAfterCreate: true, destination: "  " }, {}, false],
    ["create and open with a destination", { openAfterCreate: true }, {}, true],
    ["the dialog is busy", {}, { busy: true }, false],
    ["a creation runs", {}, { creating: true }, false],
  ];
  it.each(cases)("%s", (_name, values, context, expected) => {
    expect(canSubmit({ ...filled, ...values }, { ...ready, ...context })).toBe(expected);
  });

  it("shows the branch only with a README or initial files", () => {
    expect(showsBranch({ ...filled, initializeReadme: false })).toBe(false);
    expect(showsBranch({ ...filled, initializeReadme: false, license: "mit" })).toBe(true);
    expect(showsBranch({ ...filled, initializeReadme: false, enableSecretDetection: true })).toBe(true);
  });
});

describe("the namespace list", () => {
  it("labels groups and personal namespaces, or offers the personal space alone", () => {
    expect(namespaceOptions(namespaces, "ana")).toEqual([
      { value: "7", label: "equipo · Grupo" },
      { value: "3", label: "Ana · Personal" },
      { value: "9", label: "otra · Personal" },
    ]);
    expect(namespaceOptions([], "ana")).toEqual([{ value: "", label: "Personal (@ana)" }]);
  });

  it.each([
    ["keeps a listed choice", "7", "ana", "7"],
    ["takes the user's own namespace ignoring case", "", "ANA", "3"],
    ["drops a choice that is no longer listed", "42", "ana", "3"],
    ["chooses none when no personal namespace matches", "", "bea", ""],
  ])("on activation %s", (_name, chosen, username, expected) => {
    expect(preselectNamespace(chosen, namespaces, username)).toBe(expected);
  });

  it("after a retry takes the first personal namespace only when none is chosen", () => {
    expect(namespaceAfterRetry("", namespaces)).toBe("3");
    expect(namespaceAfterRetry("7", namespaces)).toBe("7");
    expect(namespaceAfterRetry("", [namespaces[0]])).toBe("");
  });

  it("names the place of the new project", () => {
    expect(placeText({ ...filled, namespace: "7" }, options)).toBe("equipo");
    expect(placeText({ ...filled, namespace: "" }, options)).toBe("tu espacio personal");
  });
});

describe("the creation request", () => {
  it("sends trimmed texts, the namespace as a number and null for no template", () => {
    const request = creationRequest({
      ...filled,
      name: "  Mi proyecto ",
      path: " mi-proyecto ",
      description: " Algo \t",
      defaultBranch: " main ",
      namespace: "7",
      license: "mit",
      enableSecretDetection: true,
    });
    expect(request).toEqual({
      name: "Mi proyecto",
      path: "mi-proyecto",
      description: "Algo",
      visibility: "private",
      initializeReadme: true,
      defaultBranch: "main",
      namespaceId: 7,
      gitignoreTemplate: null,
      licenseTemplate: "mit",
      enableSast: false,
      enableSecretDetection: true,
    });
    expect(Object.keys(request)).toEqual([
      "name",
      "path",
      "description",
      "visibility",
      "initializeReadme",
      "defaultBranch",
      "namespaceId",
      "gitignoreTemplate",
      "licenseTemplate",
      "enableSast",
      "enableSecretDetection",
    ]);
    expect(creationRequest({ ...filled, namespace: "" }).namespaceId).toBeNull();
  });
});
