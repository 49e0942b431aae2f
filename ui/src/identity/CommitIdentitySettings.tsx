import { IconBrandBitbucket, IconBrandGithub, IconBrandGitlab, IconGitCommit, IconLink } from "@tabler/icons-react";
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { errorMessage } from "../shared/backend";
import { identityCalls, type IdentityCalls } from "../shared/backend/clients";
import {
  isCompleteIdentity,
  looksLikeEmail,
  providerCommitIdentity,
  readGlobalIdentity,
  type CommitProvider,
  type GlobalCommitIdentity,
  type ProviderCommitIdentity,
} from "../shared/identity/commitIdentity";
import { SettingsInfoPopover } from "../shared/SettingsPanel";

type ProviderState =
  | { state: "loading" }
  | { state: "connected"; identity: ProviderCommitIdentity }
  | { state: "disconnected" }
  | { state: "unavailable" };

const PROVIDERS: readonly { id: CommitProvider; label: string; icon: ReactNode }[] = [
  { id: "github", label: "GitHub", icon: <IconBrandGithub size={20} aria-hidden="true" /> },
  { id: "gitlab", label: "GitLab", icon: <IconBrandGitlab size={20} aria-hidden="true" /> },
  { id: "bitbucket", label: "Bitbucket", icon: <IconBrandBitbucket size={20} aria-hidden="true" /> },
];

export interface CommitIdentitySettingsProps {
  /** The provider of the active repository's remote, when there is one. */
  activeProvider: CommitProvider | null;
  onManageIntegrations: () => void;
  /** The identity calls; a test hands its own. */
  gateway?: IdentityCalls;
}

function providerStatus(entry: ProviderState, active: boolean): string {
  switch (entry.state) {
    case "loading":
      return "Consultando…";
    case "unavailable":
      return "No disponible";
    case "disconnected":
      return "Sin sesión";
    case "connected":
      if (!entry.identity.email) return "Sin correo de commit";
      return active ? "Activa para este remoto" : "Conectado";
  }
}

/** The "Identidad" section: the local fallback identity and the providers' identities. */
export function CommitIdentitySettings({ activeProvider, onManageIntegrations, gateway = identityCalls }: CommitIdentitySettingsProps) {
  const [providers, setProviders] = useState<Record<CommitProvider, ProviderState>>({
    github: { state: "loading" },
    gitlab: { state: "loading" },
    bitbucket: { state: "loading" },
  });
  const [identity, setIdentity] = useState<GlobalCommitIdentity | null>(null);
  const [loading, setLoading] = useState(true);
  const [editing, setEditing] = useState(false);
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [error, setError] = useState("");
  const [feedback, setFeedback] = useState("");
  const [saving, setSaving] = useState(false);
  const editingRef = useRef(false);
  editingRef.current = editing;

  useEffect(() => {
    let shown = true;
    for (const { id } of PROVIDERS) {
      providerCommitIdentity(id, gateway).then(
        (result) => shown && setProviders((current) => ({ ...current, [id]: result ? { state: "connected", identity: result } : { state: "disconnected" } })),
        () => shown && setProviders((current) => ({ ...current, [id]: { state: "unavailable" } })),
      );
    }
    gateway
      .getGlobalCommitIdentity()
      .then(
        (value) => {
          if (!shown) return;
          const read = readGlobalIdentity(value);
          setIdentity(read);
          // A form the user already opened keeps what is being typed.
          if (!editingRef.current) {
            setName(read.name ?? "");
            setEmail(read.email ?? "");
          }
        },
        (failure) => shown && setError(errorMessage(failure)),
      )
      .finally(() => shown && setLoading(false));
    return () => {
      shown = false;
    };
  }, [gateway]);

  const complete = isCompleteIdentity(identity);
  const canSave = !saving && name.trim() !== "" && looksLikeEmail(email);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (saving || !canSave) return;
    setSaving(true);
    setError("");
    setFeedback("");
    try {
      const saved = readGlobalIdentity(await gateway.saveGlobalCommitIdentity(name.trim(), email.trim()));
      setIdentity(saved);
      setName(saved.name ?? "");
      setEmail(saved.email ?? "");
      setEditing(false);
      setFeedback("Identidad local de respaldo guardada para este dispositivo.");
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="settings-profile-page">
      <p className="settings-eyebrow">Autoría de commits</p>
      <h2>Identidad para commits</h2>

      <section className="settings-panel identity-fallback" aria-labelledby="identity-fallback-title">
        <header className="identity-card-header">
          <IconGitCommit size={18} aria-hidden="true" />
          <div>
            <p className="settings-eyebrow">Respaldo local</p>
            <h3 id="identity-fallback-title">Git global</h3>
          </div>
          <SettingsInfoPopover
            info={{
              title: "Sobre el respaldo local",
              paragraphs: [
                "Se guarda en la configuración global de Git de este equipo y se usa si el proveedor remoto no ofrece un correo para firmar el commit.",
                "No cambia la configuración de cada repositorio ni modifica commits existentes.",
              ],
            }}
          />
          <span className="identity-status">{loading ? "Consultando…" : complete ? "Respaldo configurado" : "Sin configurar"}</span>
        </header>
        <p>Se usa cuando el proveedor remoto no ofrece una identidad para el commit.</p>
        {editing ? (
          <form className="identity-form" onSubmit={(event) => void save(event)}>
            <label>
              Nombre para commits locales
              <input type="text" required maxLength={120} value={name} onChange={(event) => setName(event.target.value)} />
            </label>
            <label>
              Correo para commits locales
              <input type="email" required maxLength={320} value={email} onChange={(event) => setEmail(event.target.value)} />
            </label>
            {error && <p role="alert">{error}</p>}
            <div className="identity-form-actions">
              <button
                type="button"
                onClick={() => {
                  setEditing(false);
                  setError("");
                }}
              >
                Cancelar
              </button>
              <button type="submit" className="button-primary" disabled={!canSave}>
                {saving ? "Guardando…" : "Guardar respaldo local"}
              </button>
            </div>
          </form>
        ) : (
          <>
            <dl className="identity-values">
              <dt>Nombre</dt>
              <dd>{identity?.name ?? "Sin configurar"}</dd>
              <dt>Correo</dt>
              <dd>{identity?.email ?? "Sin configurar"}</dd>
            </dl>
            {error && <p role="alert">{error}</p>}
            <button
              type="button"
              onClick={() => {
                setName(identity?.name ?? "");
                setEmail(identity?.email ?? "");
                setError("");
                setFeedback("");
                setEditing(true);
              }}
            >
              {complete ? "Editar identidad" : "Configurar identidad"}
            </button>
          </>
        )}
        {feedback && <p role="status">{feedback}</p>}
        {!complete && !editing && !loading && <p className="identity-warning">Configura un respaldo para crear commits en remotos sin sesión.</p>}
      </section>

      <section className="settings-panel identity-providers" aria-labelledby="identity-providers-title">
        <header className="identity-card-header">
          <div>
            <p className="settings-eyebrow">Proveedores</p>
            <h3 id="identity-providers-title">Cuentas e identidades</h3>
          </div>
          <SettingsInfoPopover
            info={{
              title: "Cómo se elige la identidad",
              paragraphs: [
                "Tarnwick usa el nombre y correo de la cuenta conectada al proveedor remoto. Si no hay sesión o la cuenta no ofrece un correo de commit, usa el respaldo local.",
                "OAuth autoriza acciones remotas; no cambia la autoría de commits existentes.",
              ],
            }}
          />
          <button type="button" onClick={onManageIntegrations}>
            <IconLink size={14} aria-hidden="true" />
            {" Administrar integraciones"}
          </button>
        </header>
        <ul className="identity-provider-list">
          {PROVIDERS.map(({ id, label, icon }) => {
            const entry = providers[id];
            const connected = entry.state === "connected" ? entry.identity : null;
            const active = id === activeProvider;
            return (
              <li key={id} className={`identity-provider${active && connected?.email ? " is-active-provider" : ""}`} data-provider={id}>
                {connected?.avatarUrl ? <img src={connected.avatarUrl} alt="" className="identity-avatar" /> : icon}
                <div className="identity-provider-text">
                  <strong>{label}</strong>
                  {connected && <span>{`${connected.name} · @${connected.account}`}</span>}
                  {connected?.email && <span>{connected.email}</span>}
                </div>
                <span className="identity-status">{providerStatus(entry, active)}</span>
                <button type="button" onClick={onManageIntegrations}>
                  {connected ? "Gestionar" : "Conectar"}
                </button>
              </li>
            );
          })}
        </ul>
      </section>
    </div>
  );
}
