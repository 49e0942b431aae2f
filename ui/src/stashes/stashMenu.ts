// The "Más acciones" menu of a stash row ("Stash local").

import type { StashEntry } from "../shared/backend/clients";
import type { ContextMenuItem } from "../shared/menu/ContextMenu";
import type { StashActions } from "./useStashActions";

export const stashMenuSubtitle = (stash: StashEntry) => `${stash.reference} · ${stash.message}`;

/** Apply and apply-and-drop are in the menu only where the row has no quick buttons; dropping always is. */
export function stashMenuItems(stash: StashEntry, actions: StashActions, disabled: boolean, quickButtons: boolean): ContextMenuItem[] {
  const drop: ContextMenuItem = { label: "Eliminar stash", danger: true, disabled, action: () => void actions.drop(stash) };
  if (quickButtons) return [drop];
  return [
    { label: "Aplicar stash", disabled, action: () => void actions.apply(stash) },
    { label: "Aplicar y quitar", disabled, action: () => void actions.pop(stash) },
    { ...drop, separatorBefore: true },
  ];
}
