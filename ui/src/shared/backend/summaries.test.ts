import { describe, expect, it } from "vitest";
import { pullSuccessSummary, pushSuccessSummary } from "./summaries";

describe("pullSuccessSummary", () => {
  // Only the answer's field decides; Git's output (which lists file names) is never read.
  it.each<[string, boolean, number, string, string]>([
    ["nothing integrated, whatever the count", false, 5, "Ya estás al día", "No había cambios nuevos."],
    ["one commit integrated", true, 1, "Rama actualizada", "Se integraron 1 commit del remoto."],
    ["several commits integrated", true, 4, "Rama actualizada", "Se integraron 4 commits del remoto."],
    ["commits integrated without a count", true, 0, "Pull completado", "Los cambios remotos se integraron correctamente."],
  ])("summarises %s", (_name, integrated, count, title, text) => {
    expect(pullSuccessSummary({ integrated }, count)).toEqual({ title, text });
  });
});

describe("pushSuccessSummary", () => {
  const SENT = "To github.com:ana/demo.git\n   1a2b3c4..5d6e7f8  main -> main\n";
  it.each<[string, string, number, string, string]>([
    ["nothing to send", "Everything up-to-date\n", 3, "Todo está publicado", "No hay commits pendientes de enviar."],
    ["one commit", SENT, 1, "1 commit enviado", "origin/main está actualizado."],
    ["several commits", SENT, 3, "3 commits enviados", "Los cambios ya están publicados en origin/main."],
    ["no count", SENT, 0, "Push completado", "Los commits locales se publicaron correctamente."],
  ])("summarises %s", (_name, output, count, title, text) => {
    expect(pushSuccessSummary(output, count, "origin/main")).toEqual({ title, text });
  });
});
