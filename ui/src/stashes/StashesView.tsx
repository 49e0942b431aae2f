import { IconDots, IconSearch } from "@tabler/icons-react";
import { useMemo, useState } from "react";
import { errorMessage } from "../shared/backend";
import { stashClient, type StashEntry } from "../shared/backend/clients";
import { useConfirmAction } from "../shared/confirm";
import { ContextMenu, type ContextMenuItem } from "../shared/menu/ContextMenu";
import type { ShowProgress } from "../shared/notify";
import { conflictCount, type RepositoryStatus } from "../shared/repository";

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
  const { repoPath, showProgress } = props;
  const confirm = useConfirmAction();
  const { stashes } = props;
  const loading = props.loading === true;
  const [message, setMessage] = useState("");
  const [search, setSearch] = useState("");
  const [actionKey, setActionKey] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ stash: StashEntry; x: number; y: number } | null>(null);
  const reload = props.reloadRepository;

  const blocked = actionKey !== null || props.repositoryActionRunning === true || loading;

  const run = async (key: string, work: () => Promise<void>) => {
    if (actionKey !== null) return;
    setActionKey(key);
    try {
      await work();
    } finally {
      setActionKey(null);
    }
  };

  const save = () =>
    run("create-stash", async () => {
      const progress = showProgress("Guardando stash…", "Conservando los cambios en el repositorio local.");
      try {
        await stashClient.create(repoPath, message);
        await reload();
        setMessage("");
        progress.success("Cambios guardados en un stash local.");
      } catch (error) {
        progress.error(errorMessage(error));
      }
    });

  const apply = (stash: StashEntry) =>
    run(`apply-stash:${stash.reference}`, async () => {
      const progress = showProgress("Aplicando stash…", stash.reference);
      try {
        await stashClient.apply(repoPath, stash.reference);
        const status = await reload();
        if (conflictCount(status) > 0) {
          progress.error("Stash aplicado, pero Git detectó conflictos que debes resolver.");
        } else {
          progress.success("Stash aplicado. Sigue disponible en la lista.");
        }
      } catch (error) {
        await reload().catch(() => undefined);
        progress.error(errorMessage(error));
      }
    });

  const pop = (stash: StashEntry) =>
    run(`pop-stash:${stash.reference}`, async () => {
      const progress = showProgress("Aplicando y quitando stash…", stash.reference);
      try {
        await stashClient.pop(repoPath, stash.reference);
        await reload();
        progress.success("Stash aplicado y eliminado de la lista.");
      } catch (error) {
        await reload().catch(() => undefined);
        progress.error(errorMessage(error));
      }
    });

  const drop = async (stash: StashEntry) => {
    if (actionKey !== null) return;
    const accepted = await confirm({
      title: "Eliminar stash local",
      description: `Se eliminará ${stash.reference}.`,
      consequence: "Esta acción descarta el stash guardado y no se puede deshacer desde Tarnwick.",
      confirmLabel: "Eliminar stash",
      intent: "danger",
      preference: "destructive",
    });
    if (!accepted) return;
    await run(`drop-stash:${stash.reference}`, async () => {
      const progress = showProgress("Eliminando stash…", stash.reference);
      try {
        await stashClient.drop(repoPath, stash.reference);
        await reload();
        progress.success("Stash eliminado.");
      } catch (error) {
        progress.error(errorMessage(error));
      }
    });
  };

  const shown = useMemo(() => (props.variant === "dialog" ? filterStashes(stashes, search) : stashes), [stashes, search, props.variant]);

  const menuItems = (stash: StashEntry): ContextMenuItem[] => [
    { label: "Eliminar stash", danger: true, disabled: blocked, action: () => void drop(stash) },
  ];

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
          subtitle={`${menu.stash.reference} · ${menu.stash.message}`}
          x={menu.x}
          y={menu.y}
          items={menuItems(menu.stash)}
          onClose={() => setMenu(null)}
        />
      )}
    </section>
  );
}
