// What a connection panel shows for its state: the badge, the card's lines
// and the buttons, decided in one place.

import type { PanelState } from "./panelState";
import type { ProviderSpec } from "./providers";

export type PanelButtonKind = "connect" | "extra" | "open" | "cancel" | "disconnect";

export interface PanelButton {
  kind: PanelButtonKind;
  label: string;
  disabled: boolean;
}

export interface PanelView {
  badge: string;
  connected: boolean;
  /** The card's first line (strong) and the line below it. */
  title: string;
  detail: string | null;
  /** Shown only while a flow is pending. */
  expiry: string | null;
  avatarUrl: string | null;
  buttons: PanelButton[];
}

/** Whole minutes left of a flow's lifetime, rounded up (900 s gives 15, 61 s gives 2). */
export const lifetimeMinutes = (expiresInSeconds: number): number => Math.ceil(expiresInSeconds / 60);

const PREPARING = "Preparando…";

/** Only a picture served over https is shown; any other address leaves the provider's icon. */
const avatarAddress = (url: string | null): string | null => (url !== null && /^https:\/\/[^\s]+$/i.test(url) ? url : null);

function badgeOf<Account>(state: PanelState<Account>): { badge: string; connected: boolean } {
  if (state.checking) return { badge: "Comprobando…", connected: false };
  if (state.pending) return { badge: "Conectando…", connected: false };
  if (state.account) return { badge: "Conectado", connected: true };
  return { badge: state.configured ? "Desconectado" : "No configurado", connected: false };
}

export function panelView<Account>(spec: ProviderSpec<Account>, state: PanelState<Account>): PanelView {
  const { badge, connected } = badgeOf(state);
  const account = state.account;
  const base = { badge, connected, expiry: null, avatarUrl: account ? avatarAddress(spec.avatarOf(account)) : null };
  if (state.checking) return { ...base, title: "Comprobando cuenta…", detail: null, buttons: [] };

  const showAccount = account !== null && (spec.accountBeforeFlow || state.pending === null);
  if (account !== null && showAccount) {
    const [title, detail] = spec.accountLines(state, account);
    const extra = spec.extraButton(state);
    const buttons: PanelButton[] = [];
    if (extra) buttons.push({ kind: "extra", label: state.busy ? PREPARING : extra.label, disabled: state.busy || extra.disabled });
    buttons.push({ kind: "disconnect", label: state.busy ? spec.disconnectBusyLabel : "Desconectar", disabled: state.busy });
    return { ...base, title, detail, buttons };
  }
  if (state.pending) {
    return {
      ...base,
      title: spec.pendingTitle,
      detail: spec.pendingText,
      expiry: `La autorización vence en ${lifetimeMinutes(state.pending.expiresInSeconds)} min.`,
      buttons: [
        { kind: "open", label: spec.openButton, disabled: false },
        { kind: "cancel", label: "Cancelar", disabled: false },
      ],
    };
  }
  if (state.configured) {
    return {
      ...base,
      title: "Cuenta no conectada",
      detail: spec.invitation,
      buttons: [{ kind: "connect", label: state.busy ? PREPARING : "Conectar", disabled: state.busy }],
    };
  }
  return { ...base, title: "OAuth no está configurado", detail: null, buttons: [] };
}
