import { describe, expect, it } from "vitest";
import { DIVERGED_SENTENCE, gitRefusal } from "../testing/refusals";
import { BackendError, type ErrorKind } from "./errors";
import { failureDetails, presentFailure, recogniseFailure } from "./failures";

// Captured from git 2.39.5 (LC_ALL=C, empty global configuration) and GIO, as the backend passes them on.
const PULL_DIVERGED = "From /tmp/cap/up\n   733c4a5..e49b7b8  main       -> origin/main\nfatal: Not possible to fast-forward, aborting.";
const BRANCH_NOT_MERGED = "error: The branch 'side' is not fully merged.\nIf you are sure you want to delete it, run 'git branch -D side'.";
const CLONE_MISSING = "Cloning into 'y'...\nfatal: repository '/tmp/cap/nope' does not exist";
const FETCH_MISSING =
  "fatal: '/tmp/cap/nope' does not appear to be a git repository\nfatal: Could not read from remote repository.\n\nPlease make sure you have the correct access rights\nand the repository exists.";
const NO_HANDLER = "No se pudo abrir la ubicación local: No application is registered as handling this file";
const OFFLINE = "fatal: unable to access 'http://127.0.0.1:1/nothing.git/': Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server";
const NO_CONTENT_HANDLER = "No se pudo abrir la ubicación local: Failed to find default application for content type ‘text/plain’";
const OVERWRITE = "error: Your local changes to the following files would be overwritten by checkout:\n\tnúmeros.txt\nPlease commit your changes or stash them before you switch branches.\nAborting";

/** A refusal of Git's as the bridge hands it over; `fromGit` false for one of ours. */
const failed = (text: string, kind: ErrorKind, fromGit = true) => new BackendError(text, kind, fromGit);

describe("recogniseFailure", () => {
  it.each([
    [NO_HANDLER, "other", "no-application", "No hay ninguna aplicación instalada para abrir este tipo de archivo."],
    [NO_CONTENT_HANDLER, "other", "no-application", "No hay ninguna aplicación instalada para abrir este tipo de archivo."],
  ] as const)("turns %j of its kind into its sentence, keeping the text as detail", (text, carried, kind, sentence) => {
    expect(recogniseFailure(failed(text, carried))).toEqual({ kind, sentence, detail: text });
  });

  // The backend says each of Git's failures of a known kind in its own sentence, with Git's text
  // as the detail: shown as it comes, Git's words behind "Ver detalles".
  it.each([
    [PULL_DIVERGED, "diverged", DIVERGED_SENTENCE],
    [BRANCH_NOT_MERGED, "branch-not-merged", "La rama «side» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos."],
    [CLONE_MISSING, "repository-unavailable", "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él."],
    [FETCH_MISSING, "repository-unavailable", "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él."],
    [OFFLINE, "offline", "No se pudo conectar con el remoto. Comprueba tu conexión y vuelve a intentarlo."],
    ["fatal: Authentication failed for 'https://example.com/r.git/'", "authentication", "Git rechazó las credenciales configuradas en el sistema."],
    [OVERWRITE, "would-overwrite", "Git se detuvo para no perder tus cambios sin commit en «números.txt». Haz un commit con esos cambios o guárdalos en un stash, y vuelve a intentarlo."],
  ] as const)("shows the backend's sentence over %j, keeping Git's text as the detail", (told, kind, sentence) => {
    const failure = gitRefusal(sentence, kind, told);
    expect(recogniseFailure(failure)).toBeNull();
    expect(presentFailure(failure)).toEqual({ text: sentence, detail: told });
    expect(failureDetails(failure)).toBe(told);
  });

  it.each([
    [PULL_DIVERGED, "git"],
    [BRANCH_NOT_MERGED, "git"],
    [CLONE_MISSING, "git"],
    [OFFLINE, "git"],
    [OFFLINE, "other"],
    ["Git no pudo crear su archivo de bloqueo porque ya existe «.git/index.lock», y ningún proceso de Git lo tiene.", "locked"],
  ] as const)("leaves %j without the kind that tells it as it came", (text, carried) => {
    expect(recogniseFailure(failed(text, carried))).toBeNull();
    expect(presentFailure(failed(text, carried))).toEqual({ text });
  });

  it.each([
    ["La sesión de Bitbucket expiró. Conecta tu cuenta de nuevo.", "authentication"],
    ["No se pudo conectar con el servicio de inicio de sesión.", "offline"],
    ["La base de datos está ocupada.", "locked"],
  ] as const)("shows %j, a sentence of ours of kind %s, as it came", (text, carried) => {
    expect(recogniseFailure(failed(text, carried, false))).toBeNull();
    expect(presentFailure(failed(text, carried, false))).toEqual({ text });
  });
});
