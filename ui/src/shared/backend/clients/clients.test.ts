import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, removeFakeShell } from "../../testing/fakeShell";
import { readNames } from "./lists";
import { providerClient } from "./providers";
import { readStashes } from "./stashes";

describe("list answers", () => {
  it("reads stashes and skips records without reference", () => {
    expect(readStashes([{ reference: "stash@{0}", message: "" }, { reference: "", message: "x" }, "bad"])).toEqual([
      { reference: "stash@{0}", message: "" },
    ]);
  });

  it.each([
    ["plain names", ["a", "b"], ["name"], ["a", "b"]],
    ["records by their first non-empty field", [{ path: "", branch: "wt" }, { path: "/w/x" }], ["path", "branch"], ["wt", "/w/x"]],
    ["skips records without any field", [{ other: "x" }, 3, null], ["name"], []],
    ["an answer that is no list", { name: "a" }, ["name"], []],
  ])("reads names: %s", (_, value, fields, expected) => {
    expect(readNames(value, fields)).toEqual(expected);
  });
});

const bitbucketStatus = { configured: true, credentialStored: true, authMethod: "oauth", error: null };
const bitbucketAccount = { uuid: "{u}", accountId: "acc", username: "ana", displayName: "Ana", avatarUrl: null };

describe("provider client", () => {
  afterEach(() => removeFakeShell());

  it.each([
    ["a connected account", { ...bitbucketStatus, account: bitbucketAccount }, true],
    ["no account", { ...bitbucketStatus, credentialStored: false, authMethod: null, account: null }, false],
  ])("reads Bitbucket's status with %s", async (_, status, connected) => {
    installFakeShell({ respond: async () => status });
    expect(await providerClient.bitbucketConnected()).toBe(connected);
  });

  it.each([
    ["without its stored flag", { configured: true, authMethod: null, account: null, error: null }, /"credentialStored" should be a boolean/],
    ["with an account without its name", { ...bitbucketStatus, account: { ...bitbucketAccount, displayName: undefined } }, /"displayName" should be a string/],
  ])("refuses Bitbucket's status %s", async (_, status, message) => {
    installFakeShell({ respond: async () => status });
    await expect(providerClient.bitbucketConnected()).rejects.toThrow(message);
  });
});
