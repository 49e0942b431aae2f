import { describe, expect, it } from "vitest";
import { presentFailure, recogniseFailure } from "./failures";

// Captured from git 2.39.5 (LC_ALL=C, empty global configuration) and GIO, as the backend passes them on.
const PULL_DIVERGED = "From /tmp/cap/up\n   733c4a5..e49b7b8  main       -> origin/main\nfatal: Not possible to fast-forward, aborting.";
const BRANCH_NOT_MERGED = "error: The branch 'side' is not fully merged.\nIf you are sure you want to delete it, run 'git branch -D side'.";
const CLONE_MISSING = "Cloning into 'y'...\nfatal: repository '/tmp/cap/nope' does not exist";
const CLONE_HTTP_MISSING = "Cloning into 'z'...\nfatal: repository 'http://127.0.0.1:18765/ana/nada.git/' not found";
const FETCH_MISSING =
  "fatal: '/tmp/cap/nope' does not appear to be a git repository\nfatal: Could not read from remote repository.\n\nPlease make sure you have the correct access rights\nand the repository exists.";
const NO_HANDLER = "No se pudo abrir la ubicación local: No application is registered as handling this file";
const NO_CONTENT_HANDLER = "No se pudo abrir la ubicación local: Failed to find default application for content type ‘text/plain’";

describe("recogniseFailure", () => {
  it.each([
    [PULL_DIVERGED, "diverged", "La rama local y la remota tienen commits propios: intégralos desde el terminal con «git merge» o «git rebase»."],
    [BRANCH_NOT_MERGED, "branch-not-merged", "La rama «side» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos."],
    [CLONE_MISSING, "repository-missing", "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él."],
    [CLONE_HTTP_MISSING, "repository-missing", "No hay ningún repositorio en «http://127.0.0.1:18765/ana/nada.git», o no tienes acceso a él."],
    [FETCH_MISSING, "repository-missing", "No hay ningún repositorio en «/tmp/cap/nope», o no tienes acceso a él."],
    [NO_HANDLER, "no-application", "No hay ninguna aplicación instalada para abrir este tipo de archivo."],
    [NO_CONTENT_HANDLER, "no-application", "No hay ninguna aplicación instalada para abrir este tipo de archivo."],
  ])("turns %j into its kind and sentence, keeping the text as detail", (text, kind, sentence) => {
    expect(recogniseFailure(text)).toEqual({ kind, sentence, detail: text });
  });

  it("leaves a text no pattern knows as it came", () => {
    const text = "fatal: unable to access 'http://127.0.0.1:1/nothing.git/': Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server";
    expect(recogniseFailure(text)).toBeNull();
    expect(presentFailure(text)).toEqual({ text });
  });
});
