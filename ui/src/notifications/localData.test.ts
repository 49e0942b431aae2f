import { describe, expect, it, vi } from "vitest";
import { createFailureReporter, reportUnreadableLocalData } from "./localData";

describe("createFailureReporter", () => {
  it.each([
    ["the same failure on every save, once", ["A", "A", "A"], ["A"]],
    ["each distinct failure once", ["A", "B", "A", "B"], ["A", "B"]],
    ["a failure again after a save that worked", ["A", null, "A", "A"], ["A", "A"]],
    ["nothing while saves work", [null, null], []],
  ] as const)("reports %s", (_label, outcomes, reported) => {
    const report = vi.fn();
    const reporter = createFailureReporter(report);
    for (const outcome of outcomes) {
      if (outcome === null) reporter.succeeded();
      else reporter.failed(outcome);
    }
    expect(report.mock.calls.map(([message]) => message)).toEqual(reported);
  });
});

describe("reportUnreadableLocalData", () => {
  it.each([
    ["workspace", "No se pudo leer el workspace guardado."],
    ["saved-repositories", "No se pudo leer la lista de repositorios recientes."],
  ] as const)("keeps the %s notice open, recorded as an open problem, with the backend's text", (kind, title) => {
    const showMessage = vi.fn();
    const message = "La configuración local está dañada: x. Archivo dañado: «/d/f.json». Se guardó una copia en «/d/f.damaged.json».";
    reportUnreadableLocalData(showMessage, kind, message);
    const [shownTitle, type, shownMessage, action, options] = showMessage.mock.calls[0];
    expect([shownTitle, type, shownMessage]).toEqual([title, "error", message]);
    expect(action?.label).toBe("Entendido");  // a toast with an action stays until closed
    expect(options).toMatchObject({ record: true, active: true, problemKey: `local-data:${kind}`, details: message });
  });
});
