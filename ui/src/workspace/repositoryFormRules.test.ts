import { describe, expect, it } from "vitest";
import {
  finalRepositoryFolder,
  isValidBranchName,
  locationError,
  NAME_INVALID,
  NAME_REQUIRED,
  repositoryNameError,
} from "./repositoryFormRules";

describe("repository name", () => {
  it.each([
    ["Mi proyecto", null],
    ["  demo  ", null],
    ["canción", null],
    ["", NAME_REQUIRED],
    ["   ", NAME_REQUIRED],
    [".", NAME_INVALID],
    ["..", NAME_INVALID],
    ["a/b", NAME_INVALID],
    ["a\\b", NAME_INVALID],
    ["a:b", NAME_INVALID],
    ['a"b', NAME_INVALID],
    ["a<b", NAME_INVALID],
    ["a|b", NAME_INVALID],
    ["a?b", NAME_INVALID],
    ["a*b", NAME_INVALID],
    ["a\tb", NAME_INVALID],
    ["demo.", NAME_INVALID],
  ])("%j gives %j", (name, error) => {
    expect(repositoryNameError(name)).toBe(error);
  });

  it("words the invalid-name error with one double quote", () => {
    expect(NAME_INVALID).toBe('Evita / \\: * ? " < > | y no termines con punto o espacio.');
  });
});

describe("location", () => {
  it("must not be blank", () => {
    expect(locationError("  ")).toBe("Elige una carpeta para guardar el repositorio.");
    expect(locationError("/home/ana")).toBeNull();
  });
});

describe("branch name", () => {
  it.each([
    ["main", true],
    ["feature/inicio", true],
    ["v1.2", true],
    ["", false],
    [" main", false],
    ["main ", false],
    ["@", false],
    ["-x", false],
    ["/x", false],
    ["x/", false],
    ["x.", false],
    ["a..b", false],
    ["a@{b", false],
    ["a b", false],
    ["a\u007fb", false],
    ["a~b", false],
    ["a^b", false],
    ["a:b", false],
    ["a?b", false],
    ["a*b", false],
    ["a[b", false],
    ["a\\b", false],
    ["a//b", false],
    ["a/.b", false],
    ["a/b.lock", false],
    ["ñandú", true],
  ])("%j is valid: %s", (branch, valid) => {
    expect(isValidBranchName(branch)).toBe(valid);
  });
});

describe("final folder", () => {
  it.each([
    ["/home/ana/code", "demo", "/home/ana/code/demo"],
    ["/home/ana/code///", " demo ", "/home/ana/code/demo"],
    ["C:\\Users\\ana\\", "demo", "C:\\Users\\ana\\demo"],
    ["  /srv  ", "x", "/srv/x"],
  ])("%j + %j = %j", (location, name, folder) => {
    expect(finalRepositoryFolder(location, name)).toBe(folder);
  });
});
