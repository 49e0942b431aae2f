// The three providers' panels: their texts, how each reads its status, and
// what a finished connect or disconnect changes.

import {
  accountsClient,
  type AccountsClient,
  type AuthPoll,
  type BitbucketAccount,
  type GitHubAccount,
  type GitLabAccount,
  type SignInCommands,
} from "../shared/backend/clients";
import { BackendError, type ProviderName } from "../shared/backend/errors";
import { BITBUCKET_AUTH_EVENT } from "../shared/commits";
import { panelFailure } from "./signInFlow";
import type { PanelPatch, PanelState } from "./panelState";

export interface ProviderSpec<Account> {
  provider: ProviderName;
  panelId: string;
  heading: string;
  pendingTitle: string;
  pendingText: string;
  /** The button that opens the authorisation page again. */
  openButton: string;
  /** The label the frame's opener reports the page under. */
  openerLabel: string;
  invitation: string;
  expiryMessage: string;
  disconnectNotice: string;
  disconnectBusyLabel: string;
  /** The card and buttons show a connected account even while a flow is pending. */
  accountBeforeFlow: boolean;
  commands: SignInCommands<Account>;
  /** Reads the status; never rejects, a failure becomes the patch's error. */
  loadStatus(): Promise<PanelPatch<Account>>;
  accountLines(state: PanelState<Account>, account: Account): [string, string | null];
  avatarOf(account: Account): string | null;
  /** The button beside "Desconectar" that starts a connect, when there is one. */
  extraButton(state: PanelState<Account>): { label: string; disabled: boolean } | null;
  connected(result: Extract<AuthPoll<Account>, { status: "authenticated" }>): PanelPatch<Account>;
  disconnected(): PanelPatch<Account>;
  /** Run after a successful connect or disconnect. */
  changed?(): void;
}

type Settled<T> = { ok: true; value: T } | { ok: false; error: BackendError };

const settle = <T>(promise: Promise<T>): Promise<Settled<T>> =>
  promise.then(
    (value) => ({ ok: true as const, value }),
    (error: unknown) => ({ ok: false as const, error: panelFailure(error) }),
  );

export function githubSpec(client: AccountsClient["github"] = accountsClient.github): ProviderSpec<GitHubAccount> {
  return {
    provider: "GitHub",
    panelId: "settings-github-panel",
    heading: "GitHub",
    pendingTitle: "Autoriza Tarnwick en GitHub",
    pendingText: "Confirma el acceso en GitHub para terminar de conectar la cuenta.",
    openButton: "Abrir GitHub",
    openerLabel: "Autorizar Tarnwick con GitHub",
    invitation: "Conecta GitHub para usar Pull Requests.",
    expiryMessage: "La autorización de GitHub expiró. Inicia la conexión de nuevo.",
    disconnectNotice: "La sesión de GitHub se quitó de este dispositivo.",
    disconnectBusyLabel: "Desconectando…",
    accountBeforeFlow: true,
    commands: client,
    async loadStatus() {
      const [status, configured] = await Promise.all([settle(client.status()), settle(client.brokerConfigured())]);
      const patch: PanelPatch<GitHubAccount> = {};
      if (configured.ok) patch.configured = configured.value;
      else patch.error = configured.error;
      if (status.ok) patch.account = status.value;
      else patch.error = status.error;
      return patch;
    },
    accountLines: (_, account) => [`@${account.login}`, account.name],
    avatarOf: (account) => account.avatarUrl,
    extraButton: () => null,
    connected: ({ user }) => ({ account: user, notice: `GitHub conectado como @${user.login}.` }),
    disconnected: () => ({ account: null }),
  };
}

export function gitlabSpec(client: AccountsClient["gitlab"] = accountsClient.gitlab): ProviderSpec<GitLabAccount> {
  return {
    provider: "GitLab",
    panelId: "settings-gitlab-panel",
    heading: "GitLab.com",
    pendingTitle: "Autoriza Tarnwick en GitLab",
    pendingText: "Confirma el acceso en GitLab para terminar de conectar la cuenta.",
    openButton: "Abrir GitLab",
    openerLabel: "Autorizar Tarnwick con GitLab",
    invitation: "Conecta GitLab para consultar y clonar proyectos.",
    expiryMessage: "La autorización de GitLab expiró. Inicia la conexión de nuevo.",
    disconnectNotice: "La sesión de GitLab se quitó de este dispositivo.",
    disconnectBusyLabel: "Procesando…",
    accountBeforeFlow: false,
    commands: client,
    async loadStatus() {
      const status = await settle(client.status());
      if (!status.ok) return { error: status.error };
      const { configured, account, canCreateProjects, error } = status.value;
      return { configured, account, canCreateProjects, error: error === null ? null : new BackendError(error) };
    },
    accountLines: (state, account) => [
      `@${account.username}`,
      `${account.name ? `${account.name} · ` : ""}${state.canCreateProjects ? "Creación de proyectos habilitada" : "Sin permiso para crear proyectos"}`,
    ],
    avatarOf: (account) => account.avatarUrl,
    extraButton: (state) => (state.canCreateProjects ? null : { label: "Actualizar permisos", disabled: false }),
    connected: ({ user, canCreateProjects }) => ({
      account: user,
      canCreateProjects,
      notice: canCreateProjects ? "GitLab conectado." : "GitLab conectado sin permiso api para crear proyectos.",
    }),
    disconnected: () => ({ account: null, canCreateProjects: false }),
  };
}

/** Tells the commit author avatars to drop their cached Bitbucket state. */
const announceBitbucketChange = () => window.dispatchEvent(new Event(BITBUCKET_AUTH_EVENT));

export function bitbucketSpec(client: AccountsClient["bitbucket"] = accountsClient.bitbucket): ProviderSpec<BitbucketAccount> {
  return {
    provider: "Bitbucket",
    panelId: "settings-bitbucket-panel",
    heading: "Bitbucket Cloud",
    pendingTitle: "Autoriza Tarnwick en Bitbucket",
    pendingText: "Confirma el acceso en Bitbucket para terminar de conectar la cuenta.",
    openButton: "Abrir Bitbucket",
    openerLabel: "Iniciar sesión con Bitbucket",
    invitation: "Conecta Bitbucket para consultar y clonar repositorios.",
    expiryMessage: "La autorización de Bitbucket expiró. Inicia la conexión de nuevo.",
    disconnectNotice: "La sesión se quitó del almacén seguro de este dispositivo.",
    disconnectBusyLabel: "Procesando…",
    accountBeforeFlow: false,
    commands: client,
    async loadStatus() {
      const status = await settle(client.status());
      if (!status.ok) return { error: status.error };
      const { configured, account, authMethod, error } = status.value;
      const patch: PanelPatch<BitbucketAccount> = { configured, account, method: authMethod };
      if (error !== null && error.trim() !== "") patch.error = new BackendError(error);
      return patch;
    },
    accountLines: (state, account) => [
      account.displayName,
      `${account.username ? `@${account.username} · ` : ""}${state.method === "apiToken" ? "Token de aplicación" : "OAuth"}`,
    ],
    avatarOf: (account) => account.avatarUrl,
    extraButton: (state) => (state.method === "apiToken" ? { label: "Migrar a OAuth", disabled: !state.configured } : null),
    connected: ({ user }) => ({
      account: user,
      method: "oauth",
      notice: user.username ? `Bitbucket conectado como @${user.username}.` : `Bitbucket conectado como ${user.displayName}.`,
    }),
    disconnected: () => ({ account: null, method: null }),
    changed: announceBitbucketChange,
  };
}
