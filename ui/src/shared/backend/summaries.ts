// Titles and texts shown after a pull or a push went through.

import { isFastForwardOutput, isPullUpToDate, isPushUpToDate } from "./errors";

export interface Summary {
  title: string;
  text: string;
}

export function pullSuccessSummary(output: string, integratedCount: number): Summary {
  if (isPullUpToDate(output)) {
    return { title: "Ya estás al día", text: "No había cambios nuevos." };
  }
  if (isFastForwardOutput(output) && integratedCount > 0) {
    const commits = integratedCount === 1 ? "commit" : "commits";
    return {
      title: "Rama actualizada",
      text: `Se integraron ${integratedCount} ${commits} del remoto.`,
    };
  }
  return { title: "Pull completado", text: "Los cambios remotos se integraron correctamente." };
}

export function pushSuccessSummary(output: string, sentCount: number, upstream: string): Summary {
  if (isPushUpToDate(output)) {
    return { title: "Todo está publicado", text: "No hay commits pendientes de enviar." };
  }
  if (sentCount > 0) {
    return sentCount === 1
      ? { title: `${sentCount} commit enviado`, text: `${upstream} está actualizado.` }
      : {
          title: `${sentCount} commits enviados`,
          text: `Los cambios ya están publicados en ${upstream}.`,
        };
  }
  return { title: "Push completado", text: "Los commits locales se publicaron correctamente." };
}
