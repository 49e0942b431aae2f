// The forks of a provider tab: the fork already connected, the search over
// the others, fifty at a time, and the chosen fork with its protocol.

import { useState } from "react";
import type { ForkEntry } from "../shared/backend/clients/remotes";
import type { GitRemote } from "../shared/repository";
import { filterForks, forkChoice, forkCreationCase, FORK_PAGE } from "./forks";
import type { ProjectRepository } from "./remoteForm";

export interface ForkCreation {
  /** Runs the creation with the chosen organisation (null: the personal account) and protocol. */
  create: (root: string, organization: string | null, ssh: boolean) => Promise<void>;
  creating: boolean;
  /** The footer's name is usable. */
  nameValid: boolean;
}

export interface ForkListProps {
  /** On GitHub: the account, its organisations and how to create a fork; null elsewhere. */
  github: { account: string; organizations: string[]; organizationsError: string | null; creation: ForkCreation } | null;
  project: ProjectRepository;
  entries: readonly ForkEntry[];
  remotes: readonly GitRemote[];
  onSelectUrl: (url: string | null) => void;
  busy: boolean;
}

export function ForkList({ github, project, entries, remotes, onSelectUrl, busy }: ForkListProps) {
  const [search, setSearch] = useState("");
  const [shown, setShown] = useState(FORK_PAGE);
  const [selected, setSelected] = useState<ForkEntry | null>(null);
  const [ssh, setSsh] = useState(false);
  const choice = forkChoice(project, entries, remotes);
  const matches = filterForks(choice.candidates, search);
  const creationCase = github ? forkCreationCase(choice, github.account) : null;
  const organizations = github?.organizations ?? [];
  const [organization, setOrganization] = useState(organizations.length === 1 ? organizations[0] : "");

  const choose = (fork: ForkEntry | null, useSsh = false) => {
    setSelected(fork);
    setSsh(useSsh);
    onSelectUrl(fork ? (useSsh && fork.sshUrl ? fork.sshUrl : fork.cloneUrl) : null);
  };

  return (
    <div className="remote-forks">
      {choice.connected && (
        <div className="remote-fork-connected">
          <strong>Este fork ya está conectado</strong>
          <span>
            {choice.connected.fork.fullName} · remoto {choice.connected.remoteName}
          </span>
        </div>
      )}
      {choice.candidates.length > 0 ? (
        <>
          <div className="remote-fork-search">
            <input
              type="text"
              aria-label={`Buscar forks de ${choice.root}…`}
              placeholder={`Buscar forks de ${choice.root}…`}
              value={search}
              onChange={(event) => {
                setSearch(event.target.value);
                setShown(FORK_PAGE);
              }}
              onKeyDown={(event) => {
                // Escape clears a search before it closes the dialog.
                if (event.key === "Escape" && search !== "") {
                  event.stopPropagation();
                  setSearch("");
                }
              }}
            />
            {search !== "" && (
              <button type="button" onClick={() => setSearch("")}>
                Limpiar búsqueda
              </button>
            )}
          </div>
          <p className="remote-muted">
            {matches.length} de {choice.candidates.length} {choice.candidates.length === 1 ? "fork" : "forks"}
          </p>
          {matches.length === 0 ? (
            <p className="remote-muted">No hay forks que coincidan con «{search.trim()}».</p>
          ) : (
            <ul className="remote-fork-options" role="listbox" aria-label="Forks">
              {matches.slice(0, shown).map((fork) => (
                <li key={fork.id || fork.fullName} role="option" aria-selected={selected === fork}>
                  <button type="button" className={selected === fork ? "is-active" : undefined} disabled={busy} onClick={() => choose(fork)}>
                    {fork.avatarUrl && <img src={fork.avatarUrl} alt="" width={20} height={20} />}
                    <span className="remote-fork-name">{fork.fullName}</span>
                    <span className="remote-muted">{fork.description || fork.cloneUrl}</span>
                    {fork.isPrivate && <span className="remote-fork-private">Privado</span>}
                  </button>
                </li>
              ))}
            </ul>
          )}
          {matches.length > shown && (
            <button type="button" onClick={() => setShown(shown + FORK_PAGE)}>
              Mostrar más ({matches.length - shown} restantes)
            </button>
          )}
          {selected && (
            <div className="remote-fork-selected">
              <span className="remote-rail-caption">FORK SELECCIONADO</span>
              <strong>{selected.fullName}</strong>
              {selected.sshUrl && (
                <div role="radiogroup" aria-label="Conexión">
                  <span className="remote-muted">Conexión</span>
                  {[false, true].map((useSsh) => (
                    <label key={String(useSsh)}>
                      <input type="radio" name="remote-fork-protocol" checked={ssh === useSsh} disabled={busy} onChange={() => choose(selected, useSsh)} />
                      {useSsh ? "SSH" : "HTTPS"}
                    </label>
                  ))}
                </div>
              )}
            </div>
          )}
        </>
      ) : (
        !choice.connected && (
          <div className="remote-provider-empty">
            <strong>No encontramos forks de {choice.root}</strong>
            <p>
              {creationCase === "organization"
                ? "Este repositorio ya pertenece a tu cuenta. Elige una organización como destino; Tarnwick creará el fork y lo añadirá como remoto."
                : github
                  ? "Puedes crear tu fork personal y añadirlo a este repositorio en un solo paso."
                  : "Cuando tengas un fork accesible, aparecerá aquí. Para añadir cualquier otro destino, usa URL."}
            </p>
          </div>
        )
      )}
      {github && creationCase && (
        <div className="remote-fork-create">
          {creationCase === "organization" && (
            <div className="remote-field">
              <label htmlFor="remote-fork-organization">Organización de destino</label>
              <select
                id="remote-fork-organization"
                value={organization}
                disabled={organizations.length === 0 || busy || github.creation.creating}
                onChange={(event) => setOrganization(event.target.value)}
              >
                <option value="">{organizations.length === 0 ? "No hay organizaciones disponibles" : "Selecciona una organización…"}</option>
                {organizations.map((login) => (
                  <option key={login} value={login}>
                    {login}
                  </option>
                ))}
              </select>
              <small className={github.organizationsError ? "remote-hint is-invalid" : "remote-hint"}>
                {github.organizationsError
                  ? `No se pudieron cargar las organizaciones: ${github.organizationsError}`
                  : organizations.length === 0
                    ? "No hay organizaciones disponibles para esta cuenta de GitHub."
                    : "El fork se creará en esta organización usando tu sesión de GitHub."}
              </small>
            </div>
          )}
          <div role="radiogroup" aria-label="Conexión" className="remote-fork-protocol">
            <span className="remote-muted">Conexión</span>
            {[false, true].map((useSsh) => (
              <label key={String(useSsh)}>
                <input type="radio" name="remote-fork-create-protocol" checked={ssh === useSsh} disabled={github.creation.creating} onChange={() => setSsh(useSsh)} />
                {useSsh ? "SSH" : "HTTPS"}
              </label>
            ))}
          </div>
          <button
            type="button"
            className="button-primary"
            disabled={!github.creation.nameValid || busy || github.creation.creating || (creationCase === "organization" && organization === "")}
            onClick={() => void github.creation.create(choice.root, creationCase === "organization" ? organization : null, ssh)}
          >
            {github.creation.creating ? "Creando y añadiendo…" : "Crear fork y añadir"}
          </button>
        </div>
      )}
    </div>
  );
}
