import { IconChevronDown, IconChevronRight, IconLock, IconRefresh } from "@tabler/icons-react";
import type { CloneAccountLoad, CloneEntry } from "../shared/backend/clients/clone";
import { groupEntries, matchEntries, PROVIDER_TEXTS, providerEmptyState, type ProviderSource as Source } from "./cloneSources";

/** The account load of one provider source. */
export interface ProviderState {
  load: CloneAccountLoad | null;
  checking: boolean;
  refreshing: boolean;
  error: string | null;
}

export interface ProviderSourceProps {
  source: Source;
  state: ProviderState;
  search: string;
  onSearch: (text: string) => void;
  shown: number;
  onShowMore: () => void;
  collapsed: ReadonlySet<string>;
  onToggleGroup: (group: string) => void;
  selected: CloneEntry | null;
  onSelect: (entry: CloneEntry) => void;
  onRefresh: () => void;
  busy: boolean;
  onOpenIntegrations: () => void;
  onOpenGithubAccess: () => void;
}

/** A provider's account, search and grouped list of repositories (or projects) to clone. */
export function ProviderSource(props: ProviderSourceProps) {
  const { source, state, search } = props;
  const texts = PROVIDER_TEXTS[source];
  const load = state.load;
  const hasAccount = load?.account != null;
  const matches = load ? matchEntries(load.entries, search) : [];
  const needle = search.trim();
  const empty = load && !state.error ? providerEmptyState(source, load) : null;

  const body = () => {
    if (state.checking) return <p className="clone-source-state">{texts.checking}</p>;
    if (state.error)
      return (
        <div className="clone-source-state" role="alert">
          <p>{state.error}</p>
          <button type="button" onClick={props.onRefresh} disabled={props.busy}>
            Reintentar
          </button>
        </div>
      );
    if (empty)
      return (
        <div className="clone-source-state">
          <strong>{empty.title}</strong>
          <p>{empty.text}</p>
          {empty.action === "integrations" && (
            <button type="button" onClick={props.onOpenIntegrations}>
              Abrir Integraciones
            </button>
          )}
          {empty.action === "github-access" && (
            <button type="button" aria-label="Administrar acceso de Tarnwick" onClick={props.onOpenGithubAccess}>
              Revisar acceso en GitHub
            </button>
          )}
        </div>
      );
    if (matches.length === 0)
      return (
        <div className="clone-source-state">
          <strong>{`No encontramos “${needle}”.`}</strong>
          <p>{texts.noMatch}</p>
        </div>
      );
    return (
      <>
        <ul className="clone-entry-groups">
          {groupEntries(matches, props.shown).map(({ group, entries }) => {
            const open = needle !== "" || !props.collapsed.has(group);
            return (
              <li key={group}>
                <button
                  type="button"
                  className="clone-entry-group"
                  aria-expanded={open}
                  aria-label={`${open ? "Contraer" : "Expandir"} ${texts.groupWord} ${group}`}
                  onClick={() => props.onToggleGroup(group)}
                >
                  {open ? <IconChevronDown size={14} aria-hidden="true" /> : <IconChevronRight size={14} aria-hidden="true" />}
                  <span>{group}</span>
                  <span className="clone-entry-count">{entries.length}</span>
                </button>
                {open && (
                  <ul className="clone-entries">
                    {entries.map((entry) => (
                      <li key={entry.id}>
                        <button
                          type="button"
                          className={`clone-entry${props.selected?.id === entry.id ? " is-selected" : ""}`}
                          aria-pressed={props.selected?.id === entry.id}
                          disabled={props.busy}
                          onClick={() => props.onSelect(entry)}
                        >
                          {source === "bitbucket" && entry.avatarUrl && <img src={entry.avatarUrl} alt="" width={18} height={18} />}
                          <span className="clone-entry-text">
                            <strong>{entry.name}</strong>
                            {entry.description && <span>{entry.description}</span>}
                          </span>
                          {entry.private && (
                            <span className="clone-entry-badge">
                              <IconLock size={11} aria-hidden="true" /> Privado
                            </span>
                          )}
                          {entry.internal && <span className="clone-entry-badge">Interno</span>}
                        </button>
                      </li>
                    ))}
                  </ul>
                )}
              </li>
            );
          })}
        </ul>
        {matches.length > props.shown && (
          <button type="button" className="clone-show-more" onClick={props.onShowMore}>
            {`${texts.more} (${props.shown} de ${matches.length})`}
          </button>
        )}
      </>
    );
  };

  return (
    <section className="clone-provider" aria-label={texts.heading}>
      <header className="clone-provider-head">
        <strong>{texts.heading}</strong>
        {hasAccount && (
          <span className="clone-provider-account">
            {load?.avatarUrl && <img src={load.avatarUrl} alt="" width={18} height={18} />}
            Conectado como {load?.account}
          </span>
        )}
        <button type="button" className="button-outline" disabled={state.checking || state.refreshing || props.busy} onClick={props.onRefresh}>
          <IconRefresh size={14} aria-hidden="true" /> {state.refreshing ? "Actualizando…" : "Actualizar"}
        </button>
      </header>
      <input
        type="search"
        value={search}
        placeholder={texts.search}
        aria-label={texts.search}
        disabled={state.checking || !hasAccount || props.busy}
        onChange={(event) => props.onSearch(event.target.value)}
      />
      <div className="clone-provider-body">{body()}</div>
      <p className="workspace-field-note">
        {source === "github" && load && load.entries.length >= 1000 ? "Hasta 1,000 repositorios recientes. " : ""}
        {texts.footnote}
        {source === "github" && (
          <>
            {" "}
            <button type="button" className="link-button" onClick={props.onOpenGithubAccess}>
              Administrar acceso
            </button>
          </>
        )}
      </p>
    </section>
  );
}
