// Titles and texts shown after a pull or a push went through.

import { isPushUpToDate } from "./errors";

export interface Summary {
  title: string;
  text: string;
}

/**
 * After a pull: whether it integrated anything is the backend's answer, never read from Git's
 * words (its output lists file names, which may say anything). A pull only fast-forwards.
 */
export function pullSuccessSummary(pulled: { integrated: boolean }, integratedCount: number): Summary {
  if (!pulled.integrated) {
    return { title: "Ya estás al día", text: "No había cambios nuevos." };
  }
  if (integratedCount > 0) {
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
