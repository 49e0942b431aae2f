// The status bar's background-fetch item: its label, tone and tooltip.

import { clockTime, type AutoFetchResults } from "./autoFetchResults";

export type Tone = "success" | "live" | "active" | "muted" | "warning" | "error";

export interface ItemLook {
  label: string;
  tone: Tone;
  title: string;
}

export function autoFetchLook(minutes: number, hasRemote: boolean, results: AutoFetchResults): ItemLook {
  if (minutes === 0) {
    return {
      label: "Fetch automático: desactivado",
      tone: "muted",
      title: "Fetch automático desactivado. Puedes activarlo en Ajustes → Git.",
    };
  }
  if (!hasRemote) {
    return {
      label: "Fetch automático: sin remoto",
      tone: "muted",
      title: `Frecuencia configurada: cada ${minutes} min, pero este repositorio no tiene remotos configurados.`,
    };
  }
  if (results.error) {
    return {
      label: `Fetch automático: error · ${minutes} min`,
      tone: "error",
      title: `Falló el último Fetch automático: ${results.error}. Tarnwick volverá a intentarlo en el siguiente ciclo.`,
    };
  }
  const last =
    results.lastSuccessAt !== null
      ? ` Último Fetch automático: ${clockTime(results.lastSuccessAt)}.`
      : " Todavía no se completa el primer Fetch automático.";
  return {
    label: `Fetch automático: cada ${minutes} min`,
    tone: "active",
    title: `Se ejecuta cada ${minutes} min mientras Tarnwick esté visible y no haya otra operación Git activa.${last} Fetch actualiza referencias remotas; no integra cambios en tu rama.`,
  };
}
