import { describe, expect, it } from "vitest";
import { cloneCredentials, destinationHint, destinationKind, destinationProblem, folderNameFromUrl, INVALID_URL, NO_DESTINATION, NO_FOLDER_NAME, urlProblem } from "./cloneForm";
import { cloneFlowRefusal, TOO_MANY_TABS, type CloneRequest } from "./useCloneFlow";
import { CLONE_REQUEST_ERROR } from "./cloneRequest";

describe("folderNameFromUrl", () => {
  it.each([
    ["https://example.com/team/project.git/", "project"],
    ["https://example.com/team/Project.GIT?ref=x#frag", "Project"],
    ["git@example.com:team/app.git", "app"],
    ["git@example.com:app", "app"],
    ["ssh://git@example.com/team/a:b", "b"],
    ["/srv/git/repo.git", "repo"],
    ["~/proyectos/mi repo", "mi repo"],
    ["../otro/", "otro"],
    ["C:\\repos\\demo.git", "demo"],
    ["https://example.com/team/...git", ""],
    ["https://example.com/", "example.com"],
  ])("%s → %j", (url, name) => {
    expect(folderNameFromUrl(url)).toBe(name);
  });
});

describe("urlProblem", () => {
  it.each([
    ["", INVALID_URL],
    ["ftp://example.com/r.git", INVALID_URL],
    ["https://example.com/r x", INVALID_URL],
    ["proyecto", INVALID_URL],
    ["//server/share/r", INVALID_URL],
    ["https://example.com/team/...git", NO_FOLDER_NAME],
    ["https://example.com/team/app.git", null],
    ["/srv/git/app.git", null],
    ["~/repos/app", null],
    ["./app", null],
    ["../app", null],
    ["C:\\repos\\app", null],
    ["file:///srv/app.git", null],
  ])("%j → %j", (url, problem) => {
    expect(urlProblem(url)).toBe(problem);
  });
});

describe("destination", () => {
  it.each([
    ["/home/ana/Escritorio", "absolute"],
    ["~/repos", "home"],
    ["~", "home"],
    ["repos/nuevos", "relative"],
    ["C:\\dest", "absolute"],
  ] as const)("%s is %s", (destination, kind) => {
    expect(destinationKind(destination)).toBe(kind);
  });

  it.each([
    ["/home/ana/", "app", "Se creará en /home/ana/app"],
    [" /home/ana ", "app", "Se creará en /home/ana/app"],
    ["C:\\dest\\", "app", "Se creará en C:\\dest\\app"],
    ["~/repos/", "app", "Se creará en ~/repos/app (dentro de tu carpeta personal)"],
    ["repos", "app", "Se creará en repos/app (ruta relativa a la carpeta de trabajo de Tarnwick)"],
    ["", "app", null],
    ["/home/ana", "", null],
    ["/home/ana", "..", null],
  ])("%j + %j → %j", (destination, name, hint) => {
    expect(destinationHint(destination, name)).toBe(hint);
  });

  it("asks for a folder when the destination is blank", () => {
    expect(destinationProblem("  ")).toBe(NO_DESTINATION);
    expect(destinationProblem("~/repos")).toBeNull();
  });
});

describe("cloneCredentials", () => {
  it.each([
    ["gitlab", "https://gitlab.com/g/p.git", "gitlab"],
    ["bitbucket", "https://bitbucket.org/w/r.git", "bitbucket"],
    ["other", "https://bitbucket.org/w/r.git", "bitbucket"],
    ["other", "https://user@bitbucket.org/w/r.git", "git"],
    ["other", "/srv/r.git", "git"],
  ] as const)("%s %s → %s", (provider, url, credentials) => {
    expect(cloneCredentials(provider, url)).toBe(credentials);
  });
});

describe("cloneFlowRefusal", () => {
  const request = (change: Partial<CloneRequest> = {}): CloneRequest => ({
    url: "/srv/app.git",
    destination: "/home/ana",
    folderName: "app",
    options: { shallow: false, sparse: false },
    provider: "other",
    ...change,
  });
  const tabs = (count: number) => Array.from({ length: count }, (_, index) => ({ kind: "repository" as const, root: `/r/${index}`, name: `r${index}`, branch: "main" }));

  it("checks the request again", () => {
    expect(cloneFlowRefusal(request({ url: "nada" }), [], null)).toBe(CLONE_REQUEST_ERROR);
    expect(cloneFlowRefusal(request({ destination: " " }), [], null)).toBe(CLONE_REQUEST_ERROR);
    expect(cloneFlowRefusal(request(), [], null)).toBeNull();
  });

  it("refuses a seventh tab unless the clone replaces a new tab or a tab shows the target", () => {
    expect(cloneFlowRefusal(request(), tabs(6), null)).toBe(TOO_MANY_TABS);
    expect(cloneFlowRefusal(request(), tabs(6), "mosslantern:new-tab:1")).toBeNull();
    expect(cloneFlowRefusal(request({ destination: "/r", folderName: "3" }), tabs(6), null)).toBeNull();
    expect(cloneFlowRefusal(request(), tabs(5), null)).toBeNull();
  });
});
