import { describe, expect, it } from "vitest";
import { CLONE_REQUEST_ERROR, cloneRequestError, cloneTargetPath, isPublicBitbucketUrl } from "./cloneRequest";

describe("cloneRequestError", () => {
  it.each([
    ["https://github.com/o/r.git", "/home/me", "r"],
    ["ssh://git@host/r.git", "/home/me", "r"],
    ["git@github.com:o/r.git", "/home/me", "r"],
    ["file:///srv/r.git", "/home/me", "r"],
    ["../otro", "/home/me", "otro"],
    ["~/repos/r", "/home/me", "r"],
    ["C:\\repos\\r", "C:\\dest", "r"],
  ])("accepts %s into %s as %s", (url, destination, name) => {
    expect(cloneRequestError(url, destination, name)).toBeNull();
  });

  it.each([
    ["an empty URL", "  ", "/d", "r"],
    ["a URL with a blank", "https://github.com/o/r x", "/d", "r"],
    ["an ftp URL", "ftp://host/r", "/d", "r"],
    ["a bare word", "repo", "/d", "r"],
    ["an empty name", "https://h/r", "/d", " "],
    ["a dot-dot name", "https://h/r", "/d", ".."],
    ["a name with a slash", "https://h/r", "/d", "a/b"],
    ["a name ending in a dot", "https://h/r", "/d", "r."],
    ["a name with a control character", "https://h/r", "/d", "r\u0007"],
    ["an empty destination", "https://h/r", " ", "r"],
  ])("refuses %s", (_label, url, destination, name) => {
    expect(cloneRequestError(url, destination, name)).toBe(CLONE_REQUEST_ERROR);
  });
});

describe("cloneTargetPath", () => {
  it.each([
    ["/home/me/", "app", "/home/me/app"],
    [" /home/me ", " app ", "/home/me/app"],
    ["C:\\dest\\", "app", "C:\\dest\\app"],
  ])("%s + %s gives %s", (destination, name, expected) => {
    expect(cloneTargetPath(destination, name)).toBe(expected);
  });
});

describe("isPublicBitbucketUrl", () => {
  it.each([
    ["https://bitbucket.org/team/repo.git", true],
    ["https://bitbucket.org/team", false],
    ["https://user@bitbucket.org/team/repo.git", false],
    ["https://bitbucket.org/team/repo?x=1", false],
    ["http://bitbucket.org/team/repo", false],
    ["git@bitbucket.org:team/repo.git", false],
  ])("%s → %s", (url, expected) => {
    expect(isPublicBitbucketUrl(url)).toBe(expected);
  });
});
