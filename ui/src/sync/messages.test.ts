import { describe, expect, it } from "vitest";
import { BackendError, type ErrorKind } from "../shared/backend/errors";
import { DIVERGED_SENTENCE, DIVERGED_TEXT, divergedPull, gitRefusal } from "../shared/testing/refusals";
import {
  automaticFetchFailureNotice,
  divergedAfterPushNotice,
  divergedSteps,
  fetchFailureNotice,
  fetchSuccessNotice,
  forcePushFailureNotice,
  pullConflictsNotice,
  pullFailureNotice,
  pullSuccessNotice,
  publishFailureNotice,
  pushFailureNotice,
  pushSuccessNotice,
  STEPS_KEPT,
} from "./messages";

// Texts as Git words them (LC_ALL=C), trimmed as the backend hands them on.
const FETCH_FIRST = [
  "To file:///tmp/remote.git",
  " ! [rejected]        main -> main (fetch first)",
  "error: failed to push some refs to 'file:///tmp/remote.git'",
  "hint: Updates were rejected because the remote contains work that you do not",
  "hint: have locally.",
].join("\n");
const AUTH = "fatal: Authentication failed for 'https://example.com/r.git/'";
const OFFLINE = "fatal: unable to access 'https://example.com/r.git/': Could not resolve host: example.com";
const HOOK = ["remote: error: GH006: Protected branch update failed for refs/heads/main.", "To example.com:r.git", " ! [remote rejected] main -> main (protected branch hook declined)"].join("\n");
const OVERWRITE = "error: Your local changes to the following files would be overwritten by merge:\n\ta.txt\nPlease commit your changes or stash them before you merge.";

/** A command's refusal as the bridge hands it over: Git's text and the kind the backend gave it. */
// A refusal of Git's, as the bridge hands it over; `fromGit` false for one of ours.
const failed = (text: string, kind: ErrorKind, fromGit = true) => new BackendError(text, kind, fromGit);

// The backend's sentences of Git's refusals of these kinds, Git's text as their detail.
const OFFLINE_SENTENCE = "No se pudo conectar con el remoto. Comprueba tu conexión y vuelve a intentarlo.";
const AUTH_SENTENCE = "Git rechazó las credenciales configuradas en el sistema.";
const BEHIND_SENTENCE = "El remoto contiene cambios que todavía no tienes, y Git no los sobrescribió.";
const OVERWRITE_SENTENCE = "Git se detuvo para no perder tus cambios sin commit en «a.txt». Haz un commit con esos cambios o guárdalos en un stash, y vuelve a intentarlo.";
// A pre-push hook that refused: the backend names the hook, its words are the detail.
const PRE_PUSH = "pre-push: Direct pushes to main are not allowed. Open a merge request instead.";

describe("push failures", () => {
  it.each([
    // [text, kind, title, text start, button, recorded action]
    [FETCH_FIRST, "non-fast-forward", "No se pudo hacer Push", "El remoto contiene cambios que todavía no tienes. Pulsa «Obtener cambios»", "Obtener cambios", "fetch"],
    // The kind decides, never the words: the same text without the kind is an ordinary refusal.
    [FETCH_FIRST, "git", "No se pudo hacer Push", FETCH_FIRST, undefined, "details"],
    [AUTH, "authentication", "No se pudo autenticar con el remoto.", "Git rechazó las credenciales configuradas en el sistema.", "Ver detalles", "details"],
    [OFFLINE, "offline", "No se pudo conectar con el remoto.", `Comprueba tu conexión y vuelve a intentarlo. ${OFFLINE}`, "Reintentar", "retry"],
    [HOOK, "git", "El remoto rechazó el Push.", "error: GH006: Protected branch update failed for refs/heads/main.", "Ver detalles", "details"],
    ["hint: only hints here\nhint: and here", "git", "No se pudo hacer Push", "hint: only hints here\nhint: and here", undefined, "details"],
  ] as const)("%#: %s", (text, kind, title, start, button, action) => {
    const notice = pushFailureNotice(failed(text, kind), { destination: "origin/main" });
    expect(notice.title).toBe(title);
    expect(notice.type).toBe("error");
    expect(notice.text.startsWith(start)).toBe(true);
    expect(notice.button?.label).toBe(button);
    expect(notice.options).toMatchObject({ operation: "Push", remote: "origin/main", command: "git push", details: text });
    expect(notice.options.action?.kind).toBe(action);
  });

  // As the backend answers: its sentence, Git's (or the hook's) words as the detail, which the
  // notice keeps as its details and takes its summary line from.
  it.each([
    [BEHIND_SENTENCE, FETCH_FIRST, "non-fast-forward", "No se pudo hacer Push", "El remoto contiene cambios que todavía no tienes. Pulsa «Obtener cambios»", "Obtener cambios"],
    [AUTH_SENTENCE, AUTH, "authentication", "No se pudo autenticar con el remoto.", "Git rechazó las credenciales configuradas en el sistema.", "Ver detalles"],
    [OFFLINE_SENTENCE, OFFLINE, "offline", "No se pudo conectar con el remoto.", `Comprueba tu conexión y vuelve a intentarlo. ${OFFLINE}`, "Reintentar"],
    ["El hook pre-push rechazó el Push.", PRE_PUSH, "git", "No se pudo hacer Push", "El hook pre-push rechazó el Push.", "Ver detalles"],
  ] as const)("%#: the backend's sentence over %s", (sentence, told, kind, title, start, button) => {
    const notice = pushFailureNotice(gitRefusal(sentence, kind, told), { destination: "origin/main" });
    expect(notice.title).toBe(title);
    expect(notice.text.startsWith(start)).toBe(true);
    expect(notice.button?.label).toBe(button);
    expect(notice.options.details).toBe(told);
  });

  it("keeps a refusing pre-push hook's words behind «Ver detalles» and in the centre", () => {
    const notice = pushFailureNotice(gitRefusal("El hook pre-push rechazó el Push.", "git", PRE_PUSH), { destination: "origin/main" });
    expect(notice.text).toBe("El hook pre-push rechazó el Push.");
    expect(notice.button).toEqual({ label: "Ver detalles", ariaLabel: "Ver detalles del Push", run: "push-details" });
    expect(notice.options).toMatchObject({ details: PRE_PUSH, action: { kind: "details", label: "Ver detalles" } });
  });

  it("says in Spanish what to do with a push refused because the remote moved on, Git's text kept as the details", () => {
    const notice = pushFailureNotice(failed(FETCH_FIRST, "non-fast-forward"), { destination: "origin/main" });
    expect(notice.text).toBe("El remoto contiene cambios que todavía no tienes. Pulsa «Obtener cambios», intégralos con Pull y vuelve a hacer Push.");
    expect(notice.options.details).toBe(FETCH_FIRST);
    // What to do is read whole, never cut to its first lines.
    expect(notice.options.advice).toBe(true);
  });

  it("keeps the sentence of a failure of ours before Git ran, whatever its kind", () => {
    const expired = "La sesión de Bitbucket expiró. Conecta tu cuenta de nuevo.";
    for (const kind of ["authentication", "offline"] as const) {
      const notice = pushFailureNotice(failed(expired, kind, false), { destination: "origin/main" });
      expect(notice.title).toBe("No se pudo hacer Push");
      expect(notice.text).toBe(expired);
    }
  });

  it("names the buttons for assistive technology", () => {
    expect(pushFailureNotice(failed(FETCH_FIRST, "non-fast-forward"), { destination: "o" }).button).toEqual({
      label: "Obtener cambios",
      ariaLabel: "Obtener cambios del remoto",
      run: "fetch",
    });
    expect(pushFailureNotice(failed(OFFLINE, "offline"), { destination: "o" }).button).toEqual({ label: "Reintentar", ariaLabel: "Reintentar Push", run: "retry-push" });
    expect(pushFailureNotice(failed(AUTH, "authentication"), { destination: "o" }).button?.ariaLabel).toBe("Ver detalles de autenticación del Push");
    expect(pushFailureNotice(failed(HOOK, "git"), { destination: "o" }).button?.ariaLabel).toBe("Ver detalles del rechazo del Push");
  });

  it("a rejected lease says the remote moved; other refusals give the telling line", () => {
    expect(forcePushFailureNotice(failed(FETCH_FIRST, "non-fast-forward"), "origin/f").text).toBe(
      "El remoto cambió desde el rebase; Tarnwick no sobrescribió esos cambios. Haz Fetch, revisa la historia y vuelve a intentarlo.",
    );
    expect(forcePushFailureNotice("hint: x", "origin/f").text).toBe("La actualización protegida fue rechazada. Git rechazó la operación de Push.");
    expect(forcePushFailureNotice("hint: x", "origin/f").options.command).toBe("git push --force-with-lease");
  });
});

describe("pull failures", () => {
  it.each([
    [OVERWRITE, "would-overwrite", "Tus cambios locales impedirían integrar los cambios remotos.", "Ver detalles"],
    // The kind decides, never the words.
    [OVERWRITE, "git", OVERWRITE, undefined],
    ["fatal: refusing to merge unrelated histories", "git", "fatal: refusing to merge unrelated histories", undefined],
  ] as const)("%#", (text, kind, shown, button) => {
    const notice = pullFailureNotice(failed(text, kind));
    expect(notice.title).toBe("No se pudo hacer Pull");
    expect(notice.text).toBe(shown);
    expect(notice.button?.label).toBe(button);
    expect(notice.options).toMatchObject({ operation: "Pull", command: "git pull", details: text, action: { kind: "details", label: "Ver detalles" } });
  });

  it("a local change in the way, as the backend names it, keeps Git's text as the details", () => {
    const notice = pullFailureNotice(gitRefusal(OVERWRITE_SENTENCE, "would-overwrite", OVERWRITE));
    expect(notice.text).toBe("Tus cambios locales impedirían integrar los cambios remotos.");
    expect(notice.options.details).toBe(OVERWRITE);
  });

  it("a diverged branch is said in Spanish, step by step, with Git's text kept as the detail, read whole, the steps kept in the centre", () => {
    const notice = pullFailureNotice(divergedPull());
    expect(notice.text).toBe(`${DIVERGED_SENTENCE} Estos pasos quedan en Notificaciones (la campana de la barra superior) mientras los sigues.`);
    expect(notice.options.message).toBe(DIVERGED_SENTENCE);
    expect(notice.options.details).toBe(DIVERGED_TEXT);
    expect(notice.options.advice).toBe(true);
  });

  it("the steps after a refused push's fetch are the diverged pull's, then Push", () => {
    expect(divergedSteps("main", "origin/main")).toBe(DIVERGED_SENTENCE);
    const notice = divergedAfterPushNotice("main", "origin/main");
    expect(notice).toMatchObject({ title: "Integra los cambios remotos antes de hacer Push", type: "warning" });
    expect(notice.options).toEqual({ operation: "Push", message: `${DIVERGED_SENTENCE} Después vuelve a hacer Push.`, details: "", advice: true });
    expect(notice.text).toBe(`${DIVERGED_SENTENCE} Después vuelve a hacer Push. ${STEPS_KEPT}`);
  });

  it("conflicts after a pull are counted and never recorded", () => {
    expect([0, 1, 3].map((n) => pullConflictsNotice(n).text)).toEqual([
      "El Pull dejó un estado que requiere resolución.",
      "1 archivo requiere resolución.",
      "3 archivos requieren resolución.",
    ]);
    expect(pullConflictsNotice(1)).toMatchObject({ title: "Conflictos detectados", options: { record: false } });
    expect(pullConflictsNotice(1).button?.ariaLabel).toBe("Resolver conflictos del Pull");
  });
});

describe("results", () => {
  it.each([
    // quiet, upstream, behind before, behind after → title or null
    [false, "origin/main", 0, 2, "Cambios remotos disponibles", "origin/main tiene 2 commits nuevos."],
    [false, "origin/main", 2, 2, "Cambios remotos disponibles", "origin/main tiene 2 commits nuevos."],
    [false, "origin/main", 0, 1, "Cambios remotos disponibles", "origin/main tiene 1 commit nuevo."],
    [false, null, 0, 2, "Todo está actualizado", "No hay cambios nuevos en el remoto."],
    [false, "origin/main", 0, 0, "Todo está actualizado", "No hay cambios nuevos en el remoto."],
    [true, "origin/main", 2, 2, null, null],
    [true, "origin/main", 1, 2, "Cambios remotos disponibles", "origin/main tiene 2 commits nuevos."],
    [true, "origin/main", 0, 0, null, null],
  ])("fetch %#", (quiet, upstream, behindBefore, behindAfter, title, text) => {
    const notice = fetchSuccessNotice({ quiet, upstream, behindBefore, behindAfter });
    expect(notice?.title ?? null).toBe(title);
    expect(notice?.text ?? null).toBe(text);
    if (notice) expect(notice.options.record).toBe(false);
  });

  it("a failed fetch keeps Git's text behind Ver detalles", () => {
    expect(fetchFailureNotice("fatal: x")).toMatchObject({
      title: "No se pudo completar Fetch",
      text: "fatal: x",
      options: { operation: "Fetch", command: "git fetch", details: "fatal: x", action: { kind: "details", label: "Ver detalles" } },
    });
  });

  it.each([
    [gitRefusal(OFFLINE_SENTENCE, "offline", OFFLINE), OFFLINE_SENTENCE, "Ver detalles"],
    [gitRefusal(AUTH_SENTENCE, "authentication", AUTH), AUTH_SENTENCE, "Ver detalles"],
    // A failure no kind explains, and the backend's sentence of a refusal by a lock file, are shown as they came.
    [
      failed("Git no pudo crear su archivo de bloqueo porque ya existe «.git/FETCH_HEAD.lock», y ningún proceso de Git lo tiene.", "locked"),
      "Git no pudo crear su archivo de bloqueo porque ya existe «.git/FETCH_HEAD.lock», y ningún proceso de Git lo tiene.",
      undefined,
    ],
    [failed("fatal: x", "git"), "fatal: x", undefined],
  ] as const)("a failed automatic fetch of kind %# reads as its sentence, Git's text behind the button", (failure, shown, button) => {
    const notice = automaticFetchFailureNotice(failure);
    expect(notice).toMatchObject({ title: "No se pudo completar Fetch automático", type: "error", text: shown, options: { record: false } });
    expect(notice.button?.label).toBe(button);
    if (button) expect(notice.button?.run).toBe("fetch-details");
  });

  // git 2.39.5, `git fetch --prune --end-of-options broken` for a remote whose folder is gone.
  const BROKEN_REMOTE =
    "fatal: '/tmp/cap/nope' does not appear to be a git repository\nfatal: Could not read from remote repository.\n\nPlease make sure you have the correct access rights\nand the repository exists.";
  const MISSING = "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él.";

  // The backend's answer when one of several remotes failed: the others were fetched.
  const SEVERAL = `Falló el Fetch de «broken»; los demás remotos se obtuvieron.\n«broken»: ${MISSING}`;
  const SEVERAL_TOLD = `«broken»: ${BROKEN_REMOTE}`;

  it.each([
    ["one remote", MISSING, BROKEN_REMOTE],
    ["one of several", SEVERAL, SEVERAL_TOLD],
  ])("a failed fetch of %s says which remotes failed, as the backend names them", (_case, answer, told) => {
    const notice = fetchFailureNotice(gitRefusal(answer, "repository-unavailable", told));
    expect(notice.text).toBe(answer);
    expect(notice.options.details).toBe(told);
  });

  it.each([
    [false, 3, "Ya estás al día"],
    [true, 2, "Rama actualizada"],
    [true, 0, "Pull completado"],
  ])("pull %#", (integrated, behind, title) => {
    expect(pullSuccessNotice({ integrated }, behind)).toMatchObject({ title, options: { operation: "Pull", command: "git pull" } });
  });

  it.each([
    ["Everything up-to-date", 1, "Todo está publicado", "No hay commits pendientes de enviar."],
    ["To file:///r.git\n   1a2b..3c4d  main -> main\n", 1, "1 commit enviado", "origin/main está actualizado."],
    ["To file:///r.git\n   1a2b..3c4d  main -> main\n", 3, "3 commits enviados", "Los cambios ya están publicados en origin/main."],
  ])("push %#", (output, ahead, title, text) => {
    expect(pushSuccessNotice(output, ahead, "origin/main")).toMatchObject({ title, text, options: { operation: "Push", remote: "origin/main", command: "git push" } });
  });
});

describe("publish failures", () => {
  it.each([
    [FETCH_FIRST, "non-fast-forward", BEHIND_SENTENCE],
    [OFFLINE, "offline", OFFLINE_SENTENCE],
  ] as const)("%#: a Spanish heading over the failure, Git's text kept as the details", (text, kind, shown) => {
    const notice = publishFailureNotice(gitRefusal(shown, kind, text), "origin");
    expect(notice.title).toBe("No se pudo publicar la rama");
    expect(notice.text).toBe(shown);
    expect(notice.options).toMatchObject({ operation: "Push", remote: "origin", details: text, action: { kind: "details", label: "Ver detalles" } });
  });
});
