import { describe, expect, it } from "vitest";
import { authorAccount, authorInitials } from "./CommitAuthorAvatar";
import { changedFileStatusLabel, formatCommitDate } from "./format";
import {
  branchNameOfRef,
  branchReferencesOnly,
  groupReferences,
  headArrowName,
  isRemoteTrackingForm,
  localBranchOfRef,
  readBranchNameOfRef,
  readReferenceCategory,
  referenceCategory,
  referenceHint,
  remoteRefOfRef,
  withoutRemotesPrefix,
} from "./refs";

const remotes = ["origin", "up"];

describe("reference reading", () => {
  it.each([
    ["HEAD -> main", "main"],
    ["head → refs/heads/dev", "dev"],
    ["tag: v1.0", null],
    ["HEAD", null],
    ["origin/HEAD", null],
    ["origin/feature/x", "feature/x"],
    ["refs/remotes/other/topic", "topic"],
    ["refs/heads/work", "work"],
    ["  ", null],
  ])("branchNameOfRef(%j) is %j", (reference, expected) => {
    expect(branchNameOfRef(reference, remotes)).toBe(expected);
  });

  it.each([
    ["HEAD -> refs/heads/main", "main"],
    ["origin/main", null],
    ["HEAD", "main"],
    ["refs/heads/dev", "dev"],
  ])("localBranchOfRef(%j) is %j", (reference, expected) => {
    expect(localBranchOfRef(reference, "main", remotes)).toBe(expected);
  });

  it.each([
    ["refs/remotes/origin/main", "origin/main"],
    ["refs/heads/origin/main", null],
    ["up/dev", "up/dev"],
    ["dev", null],
  ])("remoteRefOfRef(%j) is %j", (reference, expected) => {
    expect(remoteRefOfRef(reference, remotes)).toBe(expected);
  });
});

// Texts at the edges of the quick reading of plain names: starts that could read "HEAD", "tag" or
// "refs/", ends that could read "/HEAD", blanks and non-ASCII characters at either end.
const EDGE_TEXTS = [
  "main",
  "equipo-3/epica-1/tarea-12",
  "rama-suelta-4001",
  "hotfix/x",
  "Head",
  "head",
  "HEAD",
  "HEAD -> main",
  "head→dev",
  "HEAD\n-> main",
  "tarea",
  "tag",
  "tag: v1",
  "TAG/v1",
  "Tag:x",
  "refs",
  "refsx/a",
  "refs/x",
  "rEfS/HeAdS/work",
  "REFS/remotes/origin/main",
  "refs/remotes/origin",
  "refs/remotes/origin/",
  "refs/tags/v1",
  "refs/heads/origin/x",
  "build",
  "feature/head",
  "x/HEAD",
  "x/HeAd",
  "origin/HEAD",
  "origin/head",
  "origin/",
  "origin",
  "originx/main",
  "up/feature/x",
  " main",
  "main ",
  "\tmain",
  "main\n",
  "\u00a0main",
  "main\u00a0",
  "\ufeffmain",
  "ñandú",
  "x/ñ",
  "\u0130refs/heads/x",
  "\u212arefs",
  "é/head",
  "/",
  "-",
  "a",
  "",
  " ",
];

describe("the quick reading of plain names", () => {
  it.each(EDGE_TEXTS.map((text) => [text]))("reads %j as the general rules do", (text) => {
    for (const names of [remotes, [], ["origin", "origin/nested", ""]]) {
      expect(branchNameOfRef(text, names)).toBe(readBranchNameOfRef(text, names));
    }
  });

  it.each(EDGE_TEXTS.map((text) => [text]))("puts %j in the category the general rules give", (text) => {
    for (const names of [remotes, [], ["origin", "origin/nested", ""]]) {
      for (const current of ["main", "", "HEAD", text, "origin/main"]) {
        expect(referenceCategory(text, current, names)).toBe(readReferenceCategory(text, current, names));
      }
    }
  });

  it.each(EDGE_TEXTS.map((text) => [text]))("finds the HEAD arrow of %j as the expression does", (text) => {
    const match = /^HEAD\s*(?:->|→)\s*(.+)$/i.exec(text.trim());
    const name = match ? match[1].trim() : "";
    expect(headArrowName(text)).toBe(name === "" ? null : name);
  });

  it.each(EDGE_TEXTS.map((text) => [text]))("compares the prefixes of %j in any letter case", (text) => {
    const trimmed = text.trim();
    const starts = (prefix: string) => trimmed.slice(0, prefix.length).toLowerCase() === prefix;
    expect(isRemoteTrackingForm(text, [])).toBe(starts("refs/remotes/"));
    expect(withoutRemotesPrefix(text)).toBe(starts("refs/remotes/") ? trimmed.slice("refs/remotes/".length) : trimmed);
  });
});

describe("groupReferences", () => {
  it("joins a local branch with its remote-tracking branches and orders by category", () => {
    const entries = groupReferences(["origin/HEAD", "tag: v1", "origin/main", "HEAD -> main", "up/main", "solo", "origin/other"], "main", remotes);
    expect(entries.map((entry) => [entry.key, entry.label, entry.category, entry.current, entry.local, entry.remotes])).toEqual([
      ["branch:main", "main", "head", true, "main", ["origin/main", "up/main"]],
      ["branch:solo", "solo", "local", false, "solo", []],
      ["tags:tag: v1", "v1", "tags", false, null, []],
      ["remote:origin/other", "origin/other", "remote", false, null, ["origin/other"]],
      ["other:origin/HEAD", "origin/HEAD", "other", false, null, []],
    ]);
    expect(referenceHint(entries[0])).toBe("Rama actual (HEAD)\nmain (local)\norigin/main (remota)\nup/main (remota)");
    expect(referenceHint(entries[4])).toBe("origin/HEAD (referencia simbólica)");
  });

  it("marks a detached HEAD as the current chip", () => {
    expect(groupReferences(["HEAD"], "HEAD separado", remotes).map((entry) => [entry.label, entry.category, entry.current])).toEqual([
      ["HEAD", "head", true],
    ]);
  });

  it.each([
    ["HEAD", "head"],
    ["head", "local"],
    ["Head", "local"],
    ["origin/HEAD", "other"],
    ["origin/head", "remote"],
    ["TAG: v1", "tags"],
  ])("reads %s in the category %s", (text, category) => {
    expect(referenceCategory(text, "main", remotes)).toBe(category);
  });

  it("has no entries for no references", () => {
    expect(groupReferences([" ", ""], "main", remotes)).toEqual([]);
  });
});

describe("branchReferencesOnly", () => {
  it.each([
    [["HEAD -> main", "origin/main", "tag: v1", "origin/HEAD"], ["main", "origin/main"]],
    [["HEAD"], []],
    [["dev", "dev"], ["dev"]],
  ])("keeps the branches of %j", (references, expected) => {
    expect(branchReferencesOnly(references, "main", remotes)).toEqual(expected);
  });
});

describe("author avatar rules", () => {
  it.each([
    ["Ana María López", "AM"],
    ["élodie", "É"],
    ["   ", "G"],
  ])("initials of %j are %s", (name, expected) => {
    expect(authorInitials(name)).toBe(expected);
  });

  it.each([
    ["12345+octo-cat@users.noreply.github.com", null, null, { provider: "GitHub", login: "octo-cat" }],
    ["octo@USERS.NOREPLY.GITHUB.COM", null, null, { provider: "GitHub", login: "octo" }],
    ["-bad@users.noreply.github.com", null, null, null],
    ["42-some.user@users.noreply.gitlab.com", null, null, { provider: "GitLab", userId: "42" }],
    ["ana@example.com", "/repo", "abc1234", { provider: "Bitbucket" }],
    ["ana@example.com", null, null, null],
  ])("%s is recognised as %j", (email, repoPath, hash, expected) => {
    expect(authorAccount(email, repoPath, hash)).toEqual(expected);
  });
});

describe("formatting", () => {
  it("formats an ISO date in local time and leaves other texts alone", () => {
    const date = new Date(2026, 1, 3, 9, 5);
    expect(formatCommitDate(date.toISOString())).toBe("3 feb 2026 · 09:05");
    expect(formatCommitDate("ayer")).toBe("ayer");
  });

  it.each([
    ["A", "Añadido"],
    ["D", "Eliminado"],
    ["R", "Renombrado"],
    ["C", "Copiado"],
    ["?", "No seguido"],
    ["U", "Conflicto"],
    ["M", "Modificado"],
    ["T", "Modificado"],
  ])("labels status %s as %s", (status, label) => {
    expect(changedFileStatusLabel(status)).toBe(label);
  });
});
