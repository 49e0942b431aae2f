import { IconDots, IconSearch } from "@tabler/icons-react";
import { useMemo, useState } from "react";
import type { StashEntry } from "../shared/backend/clients";
import { ContextMenu } from "../shared/menu/ContextMenu";
import type { ShowProgress } from "../shared/notify";
import type { RepositoryStatus } from "../shared/repository";
import { stashMenuItems, stashMenuSubtitle } from "./stashMenu";
import { useStashActions } from "./useStashActions";

export function filterStashes(stashes: readonly StashEntry[], search: string): StashEntry[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...stashes];
  return stashes.filter((stash) => stash.reference.toLowerCase().includes(needle) || stash.message.toLowerCase().includes(needle));
}

export interface StashesViewProps {
  repoPath: string;
  /** "view" is the workspace's Stashes view; "dialog" adds the search of the Stash dialog. */
  variant?: "view" | "dialog";
  /** Another repository action runs. */
  repositoryActionRunning?: boolean;
  /** The repository's stashes, as the session last read them. */
  stashes: readonly StashEntry[];
  /** The stashes are being read. */
  loading?: boolean;
  showProgress: ShowProgress;
  /** Reads the status and the stashes again. */
  reloadRepository: () => Promise<RepositoryStatus>;
}

const MESSAGE_LIMIT = 200;

/** The local stashes: saving, applying, applying and dropping, and dropping. */
export function StashesView(props: StashesViewProps) {
  const { stashes } = props;
  const loading = props.loading === true;
  const [message, setMessage] = useState("");
  const [search, setSearch] = useState("");
  const [menu, setMenu] = useState<{ stash: StashEntry; x: number; y: number } | null>(null);
  const actions = useStashActions(props);
  const { actionKey } = actions;

  const blocked = actionKey !== null || props.repositoryActionRunning === true || loading;

  const save = async () => {
    if (await actions.save(message)) setMessage("");
  };
  const { apply, pop } = actions;

  const shown = useMemo(() => (props.variant === "dialog" ? filterStashes(stashes, search) : stashes), [stashes, search, props.variant]);

  return (
    <section className={`stashes-view is-${props.variant ?? "view"}`} aria-labelledby="stashes-title">
      <header className="stashes-header">
        <h2 id="stashes-title">Stashes</h2>
        <span className="stashes-count">{stashes.length === 1 ? "1 stash" : `${stashes.length} stashes`}</span>
        <p>Guarda cambios sin crear un commit y retómalos cuando estés listo.</p>
      </header>

      <form
        className="stashes-create"
        onSubmit={(event) => {
          event.preventDefault();
          if (message.trim() !== "" && !blocked) void save();
        }}
      >
        <input
          type="text"
          placeholder="¿Qué estás guardando por ahora?"
          aria-label="¿Qué estás guardando por ahora?"
          maxLength={MESSAGE_LIMIT}
          value={message}
          onChange={(event) => setMessage(event.target.value)}
        />
        <button type="submit" className="button-primary" disabled={message.trim() === "" || blocked}>
          {actionKey === "create-stash" ? "Guardando…" : "Guardar stash"}
        </button>
        <small>Incluye cambios rastreados y archivos nuevos no ignorados.</small>
      </form>

      {props.variant === "dialog" && (
        <label className="stashes-search">
          <IconSearch size={14} aria-hidden="true" />
          <input type="search" placeholder="Buscar stashes…" aria-label="Buscar stashes…" value={search} onChange={(event) => setSearch(event.target.value)} />
          <span>{`${shown.length} de ${stashes.length}`}</span>
        </label>
      )}

      {shown.length === 0 && !loading ? (
        <p className="stashes-empty">
          {search.trim() !== "" && stashes.length > 0 ? `No hay stashes que coincidan con “${search}”.` : "No hay stashes locales guardados."}
        </p>
      ) : (
        <ul className="stashes-list">
          {shown.map((stash) => (
            <li key={stash.reference} className="stash-row">
              <div className="stash-text">
                <code>{stash.reference}</code>
                <span>{stash.message || "Sin mensaje"}</span>
              </div>
              <button type="button" disabled={blocked} onClick={() => void apply(stash)}>
                {actionKey === `apply-stash:${stash.reference}` ? "Aplicando…" : "Aplicar"}
              </button>
              <button type="button" disabled={blocked} onClick={() => void pop(stash)}>
                {actionKey === `pop-stash:${stash.reference}` ? "Aplicando…" : "Aplicar y quitar"}
              </button>
              <button
                type="button"
                className="icon-button"
                aria-label="Más acciones"
                title="Más acciones"
                onClick={(event) => setMenu({ stash, x: event.clientX, y: event.clientY })}
              >
                <IconDots size={16} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}

      {menu && (
        <ContextMenu
          label="Stash local"
          subtitle={stashMenuSubtitle(menu.stash)}
          x={menu.x}
          y={menu.y}
          items={stashMenuItems(menu.stash, actions, blocked, true)}
          onClose={() => setMenu(null)}
        />
      )}
    </section>
  );
}
