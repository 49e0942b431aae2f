import { describe, expect, it } from "vitest";
import { BackendError, type ErrorKind } from "./errors";
import { presentFailure, recogniseFailure } from "./failures";

// Captured from git 2.39.5 (LC_ALL=C, empty global configuration) and GIO, as the backend passes them on.
const PULL_DIVERGED = "From /tmp/cap/up\n   733c4a5..e49b7b8  main       -> origin/main\nfatal: Not possible to fast-forward, aborting.";
const BRANCH_NOT_MERGED = "error: The branch 'side' is not fully merged.\nIf you are sure you want to delete it, run 'git branch -D side'.";
const CLONE_MISSING = "Cloning into 'y'...\nfatal: repository '/tmp/cap/nope' does not exist";
const CLONE_HTTP_MISSING = "Cloning into 'z'...\nfatal: repository 'http://127.0.0.1:18765/ana/nada.git/' not found";
const FETCH_MISSING =
  "fatal: '/tmp/cap/nope' does not appear to be a git repository\nfatal: Could not read from remote repository.\n\nPlease make sure you have the correct access rights\nand the repository exists.";
const NO_HANDLER = "No se pudo abrir la ubicación local: No application is registered as handling this file";
const OFFLINE = "fatal: unable to access 'http://127.0.0.1:1/nothing.git/': Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server";
const NO_CONTENT_HANDLER = "No se pudo abrir la ubicación local: Failed to find default application for content type ‘text/plain’";

/** A refusal of Git's as the bridge hands it over; `fromGit` false for one of ours. */
const failed = (text: string, kind: ErrorKind, fromGit = true) => new BackendError(text, kind, fromGit);

describe("recogniseFailure", () => {
  it.each([
    [PULL_DIVERGED, "diverged", "diverged", "La rama local y la remota tienen commits propios: intégralos con «Merge» o «Rebase» de la barra de comandos."],
    [BRANCH_NOT_MERGED, "branch-not-merged", "branch-not-merged", "La rama «side» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos."],
    [CLONE_MISSING, "repository-unavailable", "repository-missing", "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él."],
    [CLONE_HTTP_MISSING, "repository-unavailable", "repository-missing", "No hay ningún repositorio en «http://127.0.0.1:18765/ana/nada.git», o no tienes acceso a él."],
    [FETCH_MISSING, "repository-unavailable", "repository-missing", "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él."],
    [NO_HANDLER, "other", "no-application", "No hay ninguna aplicación instalada para abrir este tipo de archivo."],
    [NO_CONTENT_HANDLER, "other", "no-application", "No hay ninguna aplicación instalada para abrir este tipo de archivo."],
    [OFFLINE, "offline", "offline", "No se pudo conectar con el remoto. Comprueba tu conexión y vuelve a intentarlo."],
    ["fatal: Authentication failed for 'https://example.com/r.git/'", "authentication", "authentication", "Git rechazó las credenciales configuradas en el sistema."],
  ] as const)("turns %j of its kind into its sentence, keeping the text as detail", (text, carried, kind, sentence) => {
    expect(recogniseFailure(failed(text, carried))).toEqual({ kind, sentence, detail: text });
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
