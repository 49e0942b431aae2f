import { describe, expect, it } from "vitest";
import type { BitbucketAccount, GitHubAccount, GitLabAccount } from "../shared/backend/clients";
import { initialPanelState, type PanelState } from "./panelState";
import { lifetimeMinutes, panelView } from "./panelView";
import { bitbucketSpec, githubSpec, gitlabSpec } from "./providers";

const github = githubSpec();
const gitlab = gitlabSpec();
const bitbucket = bitbucketSpec();

const ana: GitHubAccount = { id: 1, login: "ana", name: "Ana Ruiz", avatarUrl: "https://avatars.githubusercontent.com/u/1" };
const lab: GitLabAccount = { id: 2, username: "ana", name: "Ana", avatarUrl: null, commitEmail: null };
const bucket: BitbucketAccount = { uuid: "{u}", accountId: "a", username: "ana", displayName: "Ana Ruiz", avatarUrl: null };
const flow = { verificationUri: "https://github.com/login/oauth/authorize", expiresInSeconds: 900, intervalSeconds: 5 };

function state<Account>(change: Partial<PanelState<Account>>): PanelState<Account> {
  return { ...initialPanelState<Account>(), checking: false, ...change };
}

const labels = (buttons: { label: string; disabled: boolean }[]) => buttons.map((b) => `${b.label}${b.disabled ? " (off)" : ""}`);

describe("connection panel view", () => {
  it.each([
    ["checking", state({ checking: true }), "Comprobando…", "Comprobando cuenta…", null, []],
    ["not configured", state({}), "No configurado", "OAuth no está configurado", null, []],
    ["configured, no account", state({ configured: true }), "Desconectado", "Cuenta no conectada", "Conecta GitHub para usar Pull Requests.", ["Conectar"]],
    ["connecting", state({ configured: true, busy: true }), "Desconectado", "Cuenta no conectada", "Conecta GitHub para usar Pull Requests.", ["Preparando… (off)"]],
    ["pending", state({ configured: true, busy: true, pending: flow }), "Conectando…", "Autoriza Tarnwick en GitHub", "Confirma el acceso en GitHub para terminar de conectar la cuenta.", ["Abrir GitHub", "Cancelar"]],
    ["connected", state({ configured: true, account: ana }), "Conectado", "@ana", "Ana Ruiz", ["Desconectar"]],
    ["connected without name", state({ account: { ...ana, name: null } }), "Conectado", "@ana", null, ["Desconectar"]],
    ["disconnecting", state({ account: ana, busy: true }), "Conectado", "@ana", "Ana Ruiz", ["Desconectando… (off)"]],
    // GitHub shows the account before a pending flow; the badge still says it is connecting.
    ["connected with a flow pending", state({ account: ana, busy: true, pending: flow }), "Conectando…", "@ana", "Ana Ruiz", ["Desconectando… (off)"]],
  ])("GitHub %s", (_, value, badge, title, detail, buttons) => {
    const view = panelView(github, value as PanelState<GitHubAccount>);
    expect([view.badge, view.title, view.detail, labels(view.buttons)]).toEqual([badge, title, detail, buttons]);
  });

  it("marks only the connected badge and shows the avatar of a connected account", () => {
    const connected = panelView(github, state({ account: ana }));
    expect([connected.connected, connected.avatarUrl]).toEqual([true, ana.avatarUrl]);
    expect(panelView(github, state({ configured: true })).connected).toBe(false);
    for (const address of ["http://avatars.example/u/1", "javascript:alert(1)", "data:image/png;base64,AAAA", ""]) {
      expect(panelView(github, state({ account: { ...ana, avatarUrl: address } })).avatarUrl).toBeNull();
    }
  });

  it.each([
    ["with project creation", state<GitLabAccount>({ configured: true, account: lab, canCreateProjects: true }), "Ana · Creación de proyectos habilitada", ["Desconectar"]],
    ["without project creation", state<GitLabAccount>({ configured: true, account: lab }), "Ana · Sin permiso para crear proyectos", ["Actualizar permisos", "Desconectar"]],
    ["without a name", state<GitLabAccount>({ account: { ...lab, name: null } }), "Sin permiso para crear proyectos", ["Actualizar permisos", "Desconectar"]],
    ["while busy", state<GitLabAccount>({ account: lab, busy: true }), "Ana · Sin permiso para crear proyectos", ["Preparando… (off)", "Procesando… (off)"]],
  ])("GitLab connected %s", (_, value, detail, buttons) => {
    const view = panelView(gitlab, value);
    expect([view.title, view.detail, labels(view.buttons)]).toEqual(["@ana", detail, buttons]);
  });

  it("GitLab and Bitbucket show a pending flow before the account", () => {
    for (const [spec, account] of [[gitlab, lab], [bitbucket, bucket]] as const) {
      const view = panelView(spec as typeof gitlab, state({ account: account as GitLabAccount, busy: true, pending: { ...flow, expiresInSeconds: 61 } }));
      expect(view.title).toBe(`Autoriza Tarnwick en ${spec.provider}`);
      expect(view.expiry).toBe("La autorización vence en 2 min.");
      expect(labels(view.buttons)).toEqual([`Abrir ${spec.provider}`, "Cancelar"]);
    }
  });

  it.each([
    ["OAuth with a user name", state<BitbucketAccount>({ configured: true, account: bucket, method: "oauth" }), "@ana · OAuth", ["Desconectar"]],
    ["an API token, broker configured", state<BitbucketAccount>({ configured: true, account: bucket, method: "apiToken" }), "@ana · Token de aplicación", ["Migrar a OAuth", "Desconectar"]],
    ["an API token, broker not configured", state<BitbucketAccount>({ account: bucket, method: "apiToken" }), "@ana · Token de aplicación", ["Migrar a OAuth (off)", "Desconectar"]],
    ["an account without user name", state<BitbucketAccount>({ configured: true, account: { ...bucket, username: null }, method: "oauth" }), "OAuth", ["Desconectar"]],
  ])("Bitbucket connected with %s", (_, value, detail, buttons) => {
    const view = panelView(bitbucket, value);
    expect([view.title, view.detail, labels(view.buttons)]).toEqual(["Ana Ruiz", detail, buttons]);
  });

  it.each([
    [900, 15],
    [61, 2],
    [60, 1],
    [1, 1],
  ])("rounds a lifetime of %i s up to %i min", (seconds, minutes) => {
    expect(lifetimeMinutes(seconds)).toBe(minutes);
  });
});

describe("a finished connect", () => {
  it.each([
    ["GitHub", github.connected({ status: "authenticated", user: ana, canCreateProjects: false }), { account: ana, notice: "GitHub conectado como @ana." }],
    ["GitLab with api", gitlab.connected({ status: "authenticated", user: lab, canCreateProjects: true }), { account: lab, canCreateProjects: true, notice: "GitLab conectado." }],
    [
      "GitLab without api",
      gitlab.connected({ status: "authenticated", user: lab, canCreateProjects: false }),
      { account: lab, canCreateProjects: false, notice: "GitLab conectado sin permiso api para crear proyectos." },
    ],
    ["Bitbucket with a user name", bitbucket.connected({ status: "authenticated", user: bucket, canCreateProjects: false }), { account: bucket, method: "oauth", notice: "Bitbucket conectado como @ana." }],
    [
      "Bitbucket without a user name",
      bitbucket.connected({ status: "authenticated", user: { ...bucket, username: null }, canCreateProjects: false }),
      { account: { ...bucket, username: null }, method: "oauth", notice: "Bitbucket conectado como Ana Ruiz." },
    ],
  ])("%s", (_, patch, expected) => {
    expect(patch).toEqual(expected);
  });

  it("a re-grant with api removes GitLab's extra button", () => {
    const before = state<GitLabAccount>({ configured: true, account: lab });
    const after = { ...before, ...gitlab.connected({ status: "authenticated", user: lab, canCreateProjects: true }) };
    expect(labels(panelView(gitlab, before).buttons)).toEqual(["Actualizar permisos", "Desconectar"]);
    expect(labels(panelView(gitlab, after).buttons)).toEqual(["Desconectar"]);
  });
});
