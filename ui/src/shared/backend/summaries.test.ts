import { describe, expect, it } from "vitest";
import { pullSuccessSummary, pushSuccessSummary } from "./summaries";

const FAST_FORWARD = "Updating 1a2b3c4..5d6e7f8\nFast-forward\n README.md | 2 +-\n";

describe("pullSuccessSummary", () => {
  it.each<[string, string, number, string, string]>([
    ["up to date, whatever the count", "Already up to date.\n", 5, "Ya estás al día", "No había cambios nuevos."],
    ["one commit fast-forwarded", FAST_FORWARD, 1, "Rama actualizada", "Se integraron 1 commit del remoto."],
    ["several commits fast-forwarded", FAST_FORWARD, 4, "Rama actualizada", "Se integraron 4 commits del remoto."],
    ["a fast-forward without a count", FAST_FORWARD, 0, "Pull completado", "Los cambios remotos se integraron correctamente."],
    ["a merge", "Merge made by the 'ort' strategy.\n", 2, "Pull completado", "Los cambios remotos se integraron correctamente."],
  ])("summarises %s", (_name, output, count, title, text) => {
    expect(pullSuccessSummary(output, count)).toEqual({ title, text });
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
