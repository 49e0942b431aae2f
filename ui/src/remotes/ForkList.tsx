// The forks of a provider tab: the fork already connected, the search over
// the others, fifty at a time, and the chosen fork with its protocol.

import { useState } from "react";
import type { ForkEntry } from "../shared/backend/clients/remotes";
import type { GitRemote } from "../shared/repository";
import { filterForks, forkChoice, FORK_PAGE } from "./forks";
import type { ProjectRepository } from "./remoteForm";

export interface ForkListProps {
  project: ProjectRepository;
  entries: readonly ForkEntry[];
  remotes: readonly GitRemote[];
  onSelectUrl: (url: string | null) => void;
  busy: boolean;
}

export function ForkList({ project, entries, remotes, onSelectUrl, busy }: ForkListProps) {
  const [search, setSearch] = useState("");
  const [shown, setShown] = useState(FORK_PAGE);
  const [selected, setSelected] = useState<ForkEntry | null>(null);
  const [ssh, setSsh] = useState(false);
  const choice = forkChoice(project, entries, remotes);
  const matches = filterForks(choice.candidates, search);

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
            <p>Cuando tengas un fork accesible, aparecerá aquí. Para añadir cualquier otro destino, usa URL.</p>
          </div>
        )
      )}
    </div>
  );
}
