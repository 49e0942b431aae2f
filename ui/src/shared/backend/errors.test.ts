import { describe, expect, it } from "vitest";
import {
  errorMessage,
  BackendError,
  isProviderOffline,
  isPushUpToDate,
  isRemoteRejection,
  providerFailureNotice,
  pushRejectionLine,
} from "./errors";

const FETCH_FIRST =
  "To github.com:ana/demo.git\n ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs to 'github.com:ana/demo.git'\nhint: Updates were rejected because the remote contains work that you do not\nhint: have locally.";
const NON_FAST_FORWARD =
  "To https://github.com/ana/demo.git\n ! [rejected]        main -> main (non-fast-forward)\nerror: failed to push some refs to 'https://github.com/ana/demo.git'\nhint: Updates were rejected because the tip of your current branch is behind\nhint: its remote counterpart.";
const NO_HOST =
  "fatal: unable to access 'https://github.com/ana/demo.git/': Could not resolve host: github.com";
const PROTECTED =
  "remote: error: GH006: Protected branch update failed for refs/heads/main.\nremote: error: Changes must be made through a pull request.\nTo https://github.com/ana/demo.git\n ! [remote rejected] main -> main (protected branch hook declined)\nerror: failed to push some refs to 'https://github.com/ana/demo.git'";
const PRE_RECEIVE =
  "remote: Commit message does not reference a ticket\nTo gitlab.com:ana/demo.git\n ! [remote rejected] main -> main (pre-receive hook declined)";
const RULESET = "remote: error: GH013: Repository rule violations found for refs/heads/main.";

type Case = readonly [text: string, expected: boolean];

describe.each<[string, (text: string) => boolean, Case[]]>([
  ["isPushUpToDate", isPushUpToDate, [
    ["Everything up-to-date\n", true],
    ["Everything up to date", true],
    ["Todo está publicado.", true],
    ["To github.com:ana/demo.git\n   1a2b3c4..5d6e7f8  main -> main\n", false],
  ]],
  ["isRemoteRejection", isRemoteRejection, [
    [PROTECTED, true],
    [PRE_RECEIVE, true],
    [RULESET, true],
    ["remote: Permission to ana/demo.git denied to bob.", true],
    [" ! [remote rejected] main -> main (update hook declined)", true],
    ["remote: GitLab: You are not allowed to push code to protected branches on this project.", true],
    [NON_FAST_FORWARD, false],
    [NO_HOST, false],
  ]],
])("%s", (_name, test, cases) => {
  it.each(cases)("%j → %s", (text, expected) => {
    expect(test(text)).toBe(expected);
  });
});

describe("isProviderOffline", () => {
  // The backend's kind decides; a sentence that names the connection decides nothing.
  it.each<[string, unknown, boolean]>([
    ["an unreachable provider", new BackendError("No se pudo conectar con GitHub.", "offline"), true],
    ["a refused sign-in worded like an outage", new BackendError("No se pudo conectar de forma segura con GitHub.", "authentication"), false],
    ["a refusal with status 403", new BackendError("GitHub rechazó la solicitud (403): network policy", "authentication", false, { httpStatus: 403 }), false],
    ["a bare text", "Sin conexión a Internet.", false],
    ["nothing", null, false],
  ])("%s → %s", (_name, failure, expected) => {
    expect(isProviderOffline(failure)).toBe(expected);
  });
});

describe("pushRejectionLine", () => {
  it.each<[string, string, string]>([
    ["the rejected ref of a non-fast-forward push", FETCH_FIRST,
      "! [rejected]        main -> main (fetch first)"],
    ["the first telling line, without the remote prefix", PROTECTED,
      "error: GH006: Protected branch update failed for refs/heads/main."],
    ["a remote line about a protected branch as the only telling one",
      "To https://github.com/ana/demo.git\nremote:    This is a protected branch\nEverything else is fine",
      "This is a protected branch"],
    ["the remote prefix in any letter case", "REMOTE:\tpre-receive hook declined", "pre-receive hook declined"],
    ["lines broken with CRLF", "hint: try again\r\nfatal: repository not found\r\n", "fatal: repository not found"],
    ["hints in any letter case are skipped", "HINT: rejected because of x\nSomething went wrong", "Something went wrong"],
    ["the first line when none is telling", "\n  Something odd happened  \nsecond line", "Something odd happened"],
    ["the fallback for hints only", "hint: Updates were rejected\nhint: fetch first", "Git rechazó la operación de Push."],
    ["the fallback for blank text", " \n\r\n", "Git rechazó la operación de Push."],
    ["the fallback for a bare remote prefix", "remote:   \n", "Git rechazó la operación de Push."],
  ])("gives %s", (_name, text, expected) => {
    expect(pushRejectionLine(text)).toBe(expected);
  });

  it("cuts the line at 240 characters, not UTF-16 units", () => {
    const otters = "🦦".repeat(300);
    const line = pushRejectionLine(`error: ${otters}`);
    expect(Array.from(line)).toHaveLength(240);
    expect(line.startsWith("error: 🦦")).toBe(true);
  });
});

describe("errorMessage", () => {
  it.each<[string, unknown, string]>([
    ["a backend message", "No se pudo leer el repositorio.", "No se pudo leer el repositorio."],
    ["an exception's message", new TypeError("Failed to fetch"), "Failed to fetch"],
    ["a number", 42, "42"],
    ["null", null, "null"],
  ])("gives the text of %s", (_name, error, expected) => {
    expect(errorMessage(error)).toBe(expected);
  });
});

describe("providerFailureNotice", () => {
  it.each([
    ["GitHub", new BackendError("error sending request for url (https://api.github.com/user)", "offline"), { kind: "offline", title: "Sin conexión con GitHub" }],
    ["GitLab", new BackendError("No se pudo conectar con GitLab: timed out", "offline"), { kind: "offline", title: "Sin conexión con GitLab" }],
    ["Bitbucket", new BackendError("No se pudo conectar: el token expiró (401).", "authentication", false, { httpStatus: 401 }), { kind: "alert" }],
    ["GitHub", new BackendError("No se pudo conectar de forma segura con GitHub.", "authentication"), { kind: "alert" }],
  ] as const)("%s: %s", (provider, failure, expected) => {
    const notice = providerFailureNotice(provider, failure);
    expect(notice).toMatchObject({ ...expected, text: failure.message });
    if (notice.kind === "offline") expect([notice.retryLabel, notice.retryingLabel]).toEqual(["Reintentar", "Comprobando…"]);
  });
});
