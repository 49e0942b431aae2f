import { describe, expect, it } from "vitest";
import {
  errorMessage,
  isAuthenticationFailure,
  isConnectionFailure,
  isFastForwardOutput,
  isNonFastForward,
  BackendError,
  isProviderOffline,
  isPullUpToDate,
  isPushUpToDate,
  isRemoteRejection,
  matchesLoosePullTest,
  matchesLoosePushTest,
  mergeWouldOverwrite,
  providerFailureNotice,
  pushRejectionLine,
  rebaseWouldOverwrite,
  wouldOverwriteLocalChanges,
} from "./errors";

const MERGE_OVERWRITE =
  "error: Your local changes to the following files would be overwritten by merge:\n\tREADME.md\nPlease commit your changes or stash them before you merge.\nAborting";
const UNTRACKED_OVERWRITE =
  "error: The following untracked working tree files would be overwritten by merge:\n\tnotes.txt\nPlease move or remove them before you merge.\nAborting";
const FAST_FORWARD_PULL =
  "Updating 1a2b3c4..5d6e7f8\nFast-forward\n README.md | 2 +-\n 1 file changed, 1 insertion(+), 1 deletion(-)\n";
const MERGE_PULL = "Merge made by the 'ort' strategy.\n src/app.ts | 4 ++--\n 1 file changed\n";
const FETCH_FIRST =
  "To github.com:ana/demo.git\n ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs to 'github.com:ana/demo.git'\nhint: Updates were rejected because the remote contains work that you do not\nhint: have locally.";
const NON_FAST_FORWARD =
  "To https://github.com/ana/demo.git\n ! [rejected]        main -> main (non-fast-forward)\nerror: failed to push some refs to 'https://github.com/ana/demo.git'\nhint: Updates were rejected because the tip of your current branch is behind\nhint: its remote counterpart.";
const AUTH_FAILED =
  "remote: Invalid username or password.\nfatal: Authentication failed for 'https://github.com/ana/demo.git/'";
const NO_PROMPT =
  "fatal: could not read Username for 'https://github.com': terminal prompts disabled";
const SSH_DENIED =
  "git@github.com: Permission denied (publickey).\nfatal: Could not read from remote repository.\n\nPlease make sure you have the correct access rights\nand the repository exists.";
const NO_HOST =
  "fatal: unable to access 'https://github.com/ana/demo.git/': Could not resolve host: github.com";
const NO_CONNECT =
  "fatal: unable to access 'https://gitlab.com/ana/demo.git/': Failed to connect to gitlab.com port 443 after 21 ms: Couldn't connect to server";
const SSH_TIMEOUT = "ssh: connect to host github.com port 22: Connection timed out\nfatal: Could not read from remote repository.";
const TLS_FAILED =
  "fatal: unable to access 'https://bitbucket.org/ana/demo.git/': gnutls_handshake() failed: The TLS connection was non-properly terminated.";
const HTTP_403 =
  "remote: Permission to ana/demo.git denied to bob.\nfatal: unable to access 'https://github.com/ana/demo.git/': The requested URL returned error: 403";
const PROTECTED =
  "remote: error: GH006: Protected branch update failed for refs/heads/main.\nremote: error: Changes must be made through a pull request.\nTo https://github.com/ana/demo.git\n ! [remote rejected] main -> main (protected branch hook declined)\nerror: failed to push some refs to 'https://github.com/ana/demo.git'";
const PRE_RECEIVE =
  "remote: Commit message does not reference a ticket\nTo gitlab.com:ana/demo.git\n ! [remote rejected] main -> main (pre-receive hook declined)";
const RULESET = "remote: error: GH013: Repository rule violations found for refs/heads/main.";
const CONFLICT =
  "Auto-merging src/app.ts\nCONFLICT (content): Merge conflict in src/app.ts\nAutomatic merge failed; fix conflicts and then commit the result.";

type Case = readonly [text: string, expected: boolean];

describe.each<[string, (text: string) => boolean, Case[]]>([
  ["isPullUpToDate", isPullUpToDate, [
    ["Already up to date.\n", true],
    ["Already up-to-date.\n", true],
    ["ALREADY UP TO DATE", true],
    ["Your branch is up to date with 'origin/main'.", true],
    ["La rama ya está al día con origin/main.", true],
    ["Ya esta al dia", true],
    ["No hay cambios nuevos en el remoto.", true],
    [FAST_FORWARD_PULL, false],
    [MERGE_PULL, false],
  ]],
  ["isFastForwardOutput", isFastForwardOutput, [
    [FAST_FORWARD_PULL, true],
    ["Updating a1b2c3d..e4f5a6b\n", true],
    ["fast forward", true],
    [MERGE_PULL, false],
    ["Updating files: 100% (3/3), done.", false],
    ["Already up to date.", false],
  ]],
  ["wouldOverwriteLocalChanges", wouldOverwriteLocalChanges, [
    [MERGE_OVERWRITE, true],
    [UNTRACKED_OVERWRITE, true],
    ["Los cambios locales se sobrescribirían con el Pull.", true],
    ["would be overwritten: your local changes", true],
    // The two halves on different lines do not count.
    ["error: Your local changes\nwould be overwritten", false],
    [CONFLICT, false],
  ]],
  ["isPushUpToDate", isPushUpToDate, [
    ["Everything up-to-date\n", true],
    ["Everything up to date", true],
    ["Todo está publicado.", true],
    ["To github.com:ana/demo.git\n   1a2b3c4..5d6e7f8  main -> main\n", false],
  ]],
  ["isNonFastForward", isNonFastForward, [
    [FETCH_FIRST, true],
    [NON_FAST_FORWARD, true],
    ["hint: Updates were rejected because the remote contains work that you do not have locally.", true],
    [AUTH_FAILED + "\n" + NON_FAST_FORWARD, true],
    [HTTP_403, false],
    [PROTECTED, false],
  ]],
  ["isAuthenticationFailure", isAuthenticationFailure, [
    [AUTH_FAILED, true],
    [NO_PROMPT, true],
    [SSH_DENIED, true],
    ["fatal: could not authenticate to the server", true],
    ["Unable to negotiate: no supported authentication methods available", true],
    [NO_HOST, false],
    [NON_FAST_FORWARD, false],
  ]],
  ["isConnectionFailure", isConnectionFailure, [
    [NO_HOST, true],
    [NO_CONNECT, true],
    [SSH_TIMEOUT, true],
    [TLS_FAILED, true],
    ["ssh: Could not resolve hostname github.com: Name or service not known", true],
    ["fatal: unable to access 'https://x/': Connection reset by peer", true],
    ["connect: Network is unreachable", true],
    [HTTP_403, false],
    [AUTH_FAILED, false],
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
  ["mergeWouldOverwrite", mergeWouldOverwrite, [
    [MERGE_OVERWRITE, true],
    [UNTRACKED_OVERWRITE, true],
    ["Tus cambios locales podrían impedir el merge.", true],
    ["Los cambios locales se sobrescribirían.", true],
    ["error: the working tree has changes that conflict with the merge", true],
    [CONFLICT, false],
    ["fatal: refusing to merge unrelated histories", false],
  ]],
  ["rebaseWouldOverwrite", rebaseWouldOverwrite, [
    ["error: Your local changes to the following files would be overwritten by checkout:\n\tREADME.md", true],
    ["Tienes cambios locales sin commit; guárdalos antes de reescribir la rama.", true],
    ["Tienes cambios locales sin commit; guardalos antes de continuar.", true],
    ["Los cambios locales podrían impedir el rebase.", true],
    ["Successfully rebased and updated refs/heads/feature.", false],
    ["CONFLICT (content): Merge conflict in a.txt\nerror: could not apply 1a2b3c4... Cambia a", false],
  ]],
  ["matchesLoosePullTest", matchesLoosePullTest, [
    [MERGE_OVERWRITE, true],
    ["Please commit or stash your local changes first.", true],
    ["Esto sobrescribiría tu trabajo.", true],
    [CONFLICT, false],
    [NO_HOST, false],
  ]],
  ["matchesLoosePushTest", matchesLoosePushTest, [
    [FETCH_FIRST, true],
    ["Your branch is behind 'origin/main' by 2 commits.", true],
    ["No tienes los últimos cambios del remoto.", true],
    [AUTH_FAILED, false],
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
