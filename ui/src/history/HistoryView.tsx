import {
  IconArrowBackUp,
  IconCopy,
  IconFilter,
  IconFolder,
  IconGitBranch,
  IconGitCommit,
  IconGitCompare,
  IconLink,
  IconSearch,
  IconTag,
  IconX,
} from "@tabler/icons-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { copyCommitHash, copyText, fileCount, isHeadReference, type CommitSelection } from "../shared/commits";
import type { OpenExternalLink } from "../shared/links";
import { commitLinks } from "../shared/links";
import { providerOfUrl } from "../shared/identity/commitIdentity";
import { ContextMenu, type ContextMenuItem } from "../shared/menu/ContextMenu";
import type { ShowMessage } from "../shared/notify";
import { operationInProgress as operationInProgressOf, type GitBranch, type GitRemote, type HistoryEntry, type RepositoryStatus } from "../shared/repository";
import { AuthorCombobox } from "./AuthorCombobox";
import { readStoredGraphPreferences } from "./graphPreferences";
import { DatePicker } from "./DatePicker";
import { HistoryRows } from "./HistoryRows";
import { activeFilterCount, authorOptions, emptyFilters, filterHistory, historyCountText, pendingLegend } from "./filters";
import {
  REMOTE_LANE_SPACING,
  computeRemoteHistoryLanes,
  countRemotePendingCommits,
  layoutCommitGraph,
  laneX,
  type ColorMode,
  type LineStyle,
} from "./graph";
import { useHistorySearch, type HistorySearch } from "./searchState";

export interface CommitGraphPreferences {
  colorMode: ColorMode;
  lineStyle: LineStyle;
  density: "compact" | "comfortable" | "spacious";
}

/** The comparison controls that the host's comparison view offers to the history. */
export interface HistoryComparison {
  baseCommit: HistoryEntry | null;
  loading: boolean;
  /** Marks, unmarks or compares with the marked commit, as the menu item says. */
  choose: (entry: HistoryEntry) => void;
  clearBase: () => void;
}

/** Actions of the commit menu that other areas carry out; an absent one is offered disabled. */
export interface HistoryCommitActions {
  commitAction?: string | null;
  cherryPick?: (entry: HistoryEntry) => void;
  revert?: (entry: HistoryEntry) => void;
  createBranch?: (entry: HistoryEntry) => void;
  createWorktree?: (entry: HistoryEntry) => void;
  worktreeBusy?: boolean;
  resetToCommit?: (entry: HistoryEntry) => void;
  createTag?: (entry: HistoryEntry, annotated: boolean) => void;
  tagBusy?: boolean;
}

export interface HistoryViewProps {
  repoPath: string;
  history: readonly HistoryEntry[];
  status: RepositoryStatus | null;
  branches: readonly GitBranch[];
  remotes: readonly GitRemote[];
  dataLoading: boolean;
  /** The first load since the repository was opened is running. */
  firstLoad: boolean;
  selection: CommitSelection;
  onSelectCommit: (hash: string, clearMessages: boolean) => void;
  onSelectWorkingTree: (clearMessages: boolean) => void;
  /** The selected commit left the history: no selection any more. */
  onClearSelection: () => void;
  graphPreferences?: CommitGraphPreferences;
  showCommitReferences?: boolean;
  commitMessage?: string;
  commitBeingSaved?: boolean;
  rightSidebarCollapsed?: boolean;
  showMessage: ShowMessage;
  openExternalLink: OpenExternalLink;
  comparison?: HistoryComparison;
  actions?: HistoryCommitActions;
  /** Search and filters kept by the host, so that they outlive the view; the view keeps its own without. */
  searchState?: HistorySearch;
}

const EMPTY_REMOTES: readonly string[] = [];

/**
 * Whether the view shows the commit browser (and so the right sidebar beside it) rather than
 * the skeleton of the first load or the empty state of a repository without commits.
 */
export function showsCommitBrowser(view: {
  firstLoad: boolean;
  history: readonly HistoryEntry[];
  status: RepositoryStatus | null;
  commitBeingSaved?: boolean;
}): boolean {
  if (view.firstLoad) return false;
  return view.history.length > 0 || (view.status !== null && !view.status.clean) || !!view.commitBeingSaved;
}

/** The least height of a row in each density; rows are measured once shown. */
const ROW_HEIGHT: Record<CommitGraphPreferences["density"], number> = { compact: 46, comfortable: 54, spacious: 68 };

export function HistorySkeleton({ detailHidden }: { detailHidden: boolean }) {
  return (
    <section className="history-skeleton" aria-label="Cargando historial" aria-busy="true">
      <div className="history-skeleton-list">
        <div className="history-skeleton-header">
          <span />
          <span />
          <span />
        </div>
        {[0, 1, 2, 3, 4, 5].map((row) => (
          <div key={row} className="history-skeleton-row">
            <span className="is-ref" />
            <span className="is-dot" />
            <span className="is-subject" />
          </div>
        ))}
      </div>
      {!detailHidden && (
        <div className="history-skeleton-detail">
          {[0, 1, 2, 3, 4, 5, 6].map((bar) => (
            <span key={bar} />
          ))}
        </div>
      )}
    </section>
  );
}

/** The repository's commits with the graph, newest first, after the uncommitted changes. */
export function HistoryView(props: HistoryViewProps) {
  const { history, status, selection, showMessage } = props;
  const preferences = props.graphPreferences ?? readStoredGraphPreferences();
  const showReferences = props.showCommitReferences ?? true;
  const ownSearch = useHistorySearch(props.repoPath);
  const { search, setSearch, filters, setFilters, filtersOpen, setFiltersOpen } = props.searchState ?? ownSearch;
  const [menu, setMenu] = useState<{ entry: HistoryEntry; x: number; y: number } | null>(null);

  useEffect(() => {
    setMenu(null);
  }, [props.repoPath]);

  const remoteNames = useMemo(() => (props.remotes.length === 0 ? EMPTY_REMOTES : props.remotes.map((remote) => remote.name)), [props.remotes]);
  const currentBranch = status?.branch ?? "";
  const upstream = props.branches.find((branch) => branch.current)?.upstream ?? null;

  const remote = useMemo(() => computeRemoteHistoryLanes(history, currentBranch, upstream, remoteNames), [history, currentBranch, upstream, remoteNames]);
  const layout = useMemo(
    () => layoutCommitGraph(history, { colorMode: preferences.colorMode, currentBranch, remoteNames }, remote.remoteOnlyHashes),
    [history, preferences.colorMode, currentBranch, remoteNames, remote],
  );
  const pending = useMemo(() => countRemotePendingCommits(history, currentBranch, upstream, remoteNames), [history, currentBranch, upstream, remoteNames]);
  const graphWidth = layout.graphWidth + REMOTE_LANE_SPACING * remote.remoteLanes.length;
  // The first column is at least as wide as the longest short hash, whose length Git chooses.
  const hashChars = useMemo(() => Math.min(40, history.reduce((most, entry) => Math.max(most, entry.shortHash.length), 7)), [history]);
  const rowIndex = useMemo(() => {
    const map = new Map<string, number>();
    history.forEach((entry, index) => map.set(entry.hash, index));
    return map;
  }, [history]);
  const visible = useMemo(() => filterHistory(history, search, filters), [history, search, filters]);
  const authors = useMemo(() => authorOptions(history), [history]);
  const visibleHashes = useMemo(() => new Set(visible.map((entry) => entry.hash)), [visible]);
  const visibleKeys = useMemo(() => visible.map((entry) => entry.hash), [visible]);
  const searchKey = useMemo(() => JSON.stringify([search, filters]), [search, filters]);
  const [listElement, setListElement] = useState<HTMLDivElement | null>(null);

  // The rows get callbacks that keep their identity, so a render of the view re-renders only
  // the rows whose own data changed; the callbacks reach the latest props through this ref.
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const selectRow = useCallback((hash: string, clearMessages: boolean) => latest.current.onSelectCommit(hash, clearMessages), []);
  const openMenu = useCallback((event: MouseEvent, entry: HistoryEntry) => {
    event.preventDefault();
    latest.current.onSelectCommit(entry.hash, false);
    setMenu({ entry, x: event.clientX, y: event.clientY });
  }, []);
  const openProfile = useCallback((url: string, provider: string) => void latest.current.openExternalLink(url, `Perfil de ${provider}`), []);

  const headRow = useMemo(() => {
    if (remote.localHeadHash !== null) {
      const index = rowIndex.get(remote.localHeadHash);
      if (index !== undefined) return index;
    }
    const index = history.findIndex((entry) => entry.refs.some(isHeadReference));
    return index >= 0 ? index : null;
  }, [history, remote, rowIndex]);
  const worktreeX = headRow === null ? 10 : laneX(Math.max(0, layout.rows[headRow]?.currentLaneIndex ?? 0));
  const headVisible = headRow !== null && visibleHashes.has(history[headRow].hash);
  const dirty = status !== null && !status.clean;
  const bitbucketRepository = props.remotes.some((item) => providerOfUrl(item.fetchUrl) === "bitbucket") ? props.repoPath : null;

  // Keep the selection in step with the data.
  const selectedHash = selection?.kind === "commit" ? selection.hash : null;
  const workingTreeSelected = selection?.kind === "working-tree";
  const { onSelectWorkingTree, onClearSelection } = props;
  useEffect(() => {
    if (!status) return;
    if (workingTreeSelected && !status.clean) return;
    const fresh = selectedHash !== null && rowIndex.has(selectedHash);
    if (!status.clean && (selectedHash === null || !fresh)) {
      if (!workingTreeSelected) onSelectWorkingTree(false);
    } else if (selectedHash !== null && !fresh) {
      onClearSelection();
    }
  }, [status, selectedHash, workingTreeSelected, rowIndex, onSelectWorkingTree, onClearSelection]);

  if (props.firstLoad) return <HistorySkeleton detailHidden={props.rightSidebarCollapsed ?? false} />;
  if (!showsCommitBrowser(props)) {
    return (
      <section className="history-view is-empty" aria-label="Historial del repositorio" data-tour="history-view">
        <p className="history-empty">
          <IconGitCommit size={18} aria-hidden="true" /> Aún no hay commits locales en este repositorio.
        </p>
      </section>
    );
  }

  const filterCount = activeFilterCount(filters);
  const dateConflict = filters.fromDate !== "" && filters.toDate !== "" && filters.fromDate > filters.toDate;
  const legend = pending > 0 && upstream ? pendingLegend(pending, upstream) : null;
  const wipSubject = (props.commitMessage ?? "").split("\n")[0].trim() || "Cambios sin commit";
  const comparison = props.comparison;
  const actions = props.actions ?? {};
  const commitActionRunning = !!actions.commitAction;
  const optionCount = visible.length + (dirty ? 1 : 0);
  const operationInProgress = !!status && operationInProgressOf(status);

  const menuItems = (entry: HistoryEntry): ContextMenuItem[] => {
    const links = commitLinks(props.remotes, entry.hash);
    const base = comparison?.baseCommit ?? null;
    const compareLabel = !base ? "Marcar para comparar" : base.hash === entry.hash ? "Quitar selección de comparación" : `Comparar con ${base.shortHash}`;
    const loading = props.dataLoading;
    const items: ContextMenuItem[] = [
      { label: "Ver detalle", icon: <IconGitCommit size={14} aria-hidden="true" />, action: () => props.onSelectCommit(entry.hash, true) },
      { label: "Copiar SHA", icon: <IconCopy size={14} aria-hidden="true" />, action: () => void copyCommitHash(entry.hash, showMessage) },
    ];
    links.forEach((link, index) => {
      items.push({
        label: `Abrir commit en ${link.provider} · ${link.remoteName}`,
        icon: <IconLink size={14} aria-hidden="true" />,
        separatorBefore: index === 0,
        action: () => void props.openExternalLink(link.url, `Commit ${entry.shortHash} en ${link.provider}`),
      });
      items.push({
        label: `Copiar enlace del commit · ${link.remoteName}`,
        icon: <IconCopy size={14} aria-hidden="true" />,
        action: () =>
          void copyText(link.url, showMessage, `Enlace del commit copiado · ${link.remoteName}.`, "No se pudo copiar el enlace del commit.", link.url),
      });
    });
    items.push(
      {
        label: compareLabel,
        icon: <IconGitCompare size={14} aria-hidden="true" />,
        separatorBefore: true,
        disabled: !comparison || loading || commitActionRunning || comparison.loading,
        action: () => comparison?.choose(entry),
      },
      {
        label: "Crear rama desde este commit",
        icon: <IconGitBranch size={14} aria-hidden="true" />,
        separatorBefore: true,
        disabled: !actions.createBranch || loading,
        action: () => actions.createBranch?.(entry),
      },
      {
        label: "Crear worktree desde este commit",
        icon: <IconFolder size={14} aria-hidden="true" />,
        disabled: !actions.createWorktree || !!actions.worktreeBusy,
        action: () => actions.createWorktree?.(entry),
      },
      {
        label: "Cherry-pick commit",
        icon: <IconGitCommit size={14} aria-hidden="true" />,
        separatorBefore: true,
        disabled: !actions.cherryPick || loading || commitActionRunning || operationInProgress,
        action: () => actions.cherryPick?.(entry),
      },
      {
        label: "Resetear rama hasta aquí",
        icon: <IconArrowBackUp size={14} aria-hidden="true" />,
        disabled: !actions.resetToCommit || loading || commitActionRunning || operationInProgress,
        action: () => actions.resetToCommit?.(entry),
      },
      {
        label: "Revertir commit",
        icon: <IconArrowBackUp size={14} aria-hidden="true" />,
        danger: true,
        separatorBefore: true,
        disabled: !actions.revert || loading || commitActionRunning,
        action: () => actions.revert?.(entry),
      },
      {
        label: "Crear tag ligero aquí",
        icon: <IconTag size={14} aria-hidden="true" />,
        separatorBefore: true,
        disabled: !actions.createTag || loading || !!actions.tagBusy,
        action: () => actions.createTag?.(entry, false),
      },
      {
        label: "Crear tag anotado aquí",
        icon: <IconTag size={14} aria-hidden="true" />,
        disabled: !actions.createTag || loading || !!actions.tagBusy,
        action: () => actions.createTag?.(entry, true),
      },
    );
    return items;
  };

  return (
    <section className="history-view" aria-label="Historial del repositorio" data-tour="history-view">
      <div
        className={`history-list-panel graph-density-${preferences.density}`}
        style={{ ["--history-graph-width" as string]: `${graphWidth}px`, ["--history-hash-chars" as string]: hashChars }}
      >
        <div className="history-toolbar">
          <div className="history-search">
            <IconSearch size={15} aria-hidden="true" />
            <input
              type="search"
              value={search}
              placeholder="Buscar por mensaje, SHA, autor o rama…"
              aria-label="Buscar en el historial"
              autoComplete="off"
              spellCheck={false}
              onChange={(event) => setSearch(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Escape") {
                  event.stopPropagation();
                  setSearch("");
                  event.currentTarget.blur();
                }
              }}
            />
            {search !== "" && (
              <button type="button" className="history-search-clear" aria-label="Limpiar búsqueda del historial" title="Limpiar búsqueda" onClick={() => setSearch("")}>
                <IconX size={13} aria-hidden="true" />
              </button>
            )}
          </div>
          <button
            type="button"
            className={`history-filter-button${filterCount > 0 ? " is-active" : ""}`}
            aria-expanded={filtersOpen}
            aria-controls="history-filter-panel"
            onClick={() => setFiltersOpen((open) => !open)}
          >
            <IconFilter size={14} aria-hidden="true" /> Filtros
            {filterCount > 0 && <span className="history-filter-count">{filterCount}</span>}
          </button>
          <span className="history-count" aria-live="polite">
            {historyCountText(visible.length, history.length)}
          </span>
          {legend && (
            <span className="history-pending" title={legend.title}>
              <span className="history-pending-line" aria-hidden="true" />
              {legend.text}
            </span>
          )}
          {comparison?.baseCommit && (
            <span className="history-compare-base">
              <IconGitCompare size={13} aria-hidden="true" /> Base {comparison.baseCommit.shortHash}
              <button type="button" aria-label="Limpiar commit seleccionado para comparar" title="Limpiar selección" onClick={comparison.clearBase}>
                <IconX size={12} aria-hidden="true" />
              </button>
            </span>
          )}
        </div>

        {filtersOpen && (
          <div id="history-filter-panel" className="history-filter-panel" role="region" aria-label="Filtros del historial">
            <AuthorCombobox
              id="history-author-filter"
              label="Autor"
              options={authors}
              value={filters.author}
              placeholder="Nombre o correo…"
              onChange={(author) => setFilters((current) => ({ ...current, author }))}
            />
            <DatePicker id="history-from-date" label="Desde" value={filters.fromDate} placeholder="Fecha inicial" onChange={(fromDate) => setFilters((current) => ({ ...current, fromDate }))} />
            <DatePicker id="history-to-date" label="Hasta" value={filters.toDate} placeholder="Fecha final" onChange={(toDate) => setFilters((current) => ({ ...current, toDate }))} />
            <div className="history-file-filter">
              <label htmlFor="history-file-filter">Archivo modificado</label>
              <span className="history-file-input">
                <IconFolder size={14} aria-hidden="true" />
                <input
                  id="history-file-filter"
                  type="search"
                  placeholder="src/… o nombre de archivo"
                  autoComplete="off"
                  spellCheck={false}
                  value={filters.file}
                  onChange={(event) => setFilters((current) => ({ ...current, file: event.target.value }))}
                />
              </span>
            </div>
            <div className="history-filter-footer">
              {dateConflict ? (
                <p role="alert" className="history-filter-alert">
                  La fecha inicial debe ser anterior o igual a la fecha final.
                </p>
              ) : (
                <p className="history-filter-hint">Los filtros se aplican sobre los últimos commits cargados.</p>
              )}
              <button type="button" disabled={filterCount === 0} onClick={() => setFilters(emptyFilters)}>
                Limpiar filtros
              </button>
            </div>
          </div>
        )}

        <div className="history-header" role="presentation">
          {[showReferences ? "Rama / etiqueta" : "Rama / SHA / WIP", "Grafo", "Mensaje"].map((label) => (
            <span key={label} title={label}>
              {label}
            </span>
          ))}
          <span className="history-header-order" title="Más reciente primero">
            Más reciente primero
          </span>
        </div>

        <div
          ref={setListElement}
          className="history-list"
          role="listbox"
          aria-label="Historial de commits y cambios sin confirmar"
          onKeyDown={moveAlongOptions}
        >
          {dirty && (
            <button
              type="button"
              role="option"
              aria-selected={workingTreeSelected}
              aria-posinset={1}
              aria-setsize={optionCount}
              className={`history-row is-worktree${workingTreeSelected ? " is-selected" : ""}`}
              onClick={() => props.onSelectWorkingTree(true)}
            >
              <span className="history-cell-refs">
                <span className="history-wip">// WIP</span>
                <span className="history-hash">working tree</span>
              </span>
              <span className="history-cell-graph">
                <span className="worktree-node" style={{ left: worktreeX }} aria-hidden="true" />
                {headVisible && (
                  <svg className="worktree-line" width={graphWidth} viewBox={`0 0 ${graphWidth} 100`} preserveAspectRatio="none" aria-hidden="true">
                    <path d={`M ${worktreeX} 50 L ${worktreeX} 100`} vectorEffect="non-scaling-stroke" />
                  </svg>
                )}
              </span>
              <span className="history-cell-text">
                <span className="history-subject" title={wipSubject}>
                  {wipSubject}
                </span>
                <span className="history-meta">
                  <span>+ {fileCount(status?.files.length ?? 0)}</span>
                  <span>working tree</span>
                </span>
              </span>
            </button>
          )}
          {visible.length === 0 ? (
            <div className="history-no-results">
              <IconSearch size={18} aria-hidden="true" />
              <strong>No encontramos commits</strong>
              <span>Prueba con otro mensaje, SHA, autor, fecha o archivo.</span>
            </div>
          ) : (
            <HistoryRows
              listElement={listElement}
              visible={visible}
              visibleKeys={visibleKeys}
              searchKey={searchKey}
              rowHeight={ROW_HEIGHT[preferences.density] ?? ROW_HEIGHT.comfortable}
              rowIndex={rowIndex}
              layout={layout}
              remote={remote}
              lineStyle={preferences.lineStyle}
              dirty={dirty}
              optionCount={optionCount}
              selectedHash={workingTreeSelected ? null : selectedHash}
              showReferences={showReferences}
              currentBranch={currentBranch}
              remoteNames={remoteNames}
              headRow={headRow}
              worktreeX={worktreeX}
              showWorktreeLine={headVisible && dirty}
              bitbucketRepository={bitbucketRepository}
              onSelect={selectRow}
              onMenu={openMenu}
              onOpenProfile={openProfile}
            />
          )}
        </div>
      </div>
      {menu && (
        <ContextMenu
          label="Commit"
          subtitle={`${menu.entry.shortHash} · ${menu.entry.subject === "" ? "Sin mensaje" : menu.entry.subject}`}
          x={menu.x}
          y={menu.y}
          items={menuItems(menu.entry)}
          onClose={() => setMenu(null)}
        />
      )}
    </section>
  );
}

/** ↑ and ↓ on an option of the list move the focus to the option above or below and select it. */
function moveAlongOptions(event: KeyboardEvent<HTMLDivElement>) {
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  const options = Array.from(event.currentTarget.querySelectorAll<HTMLElement>("[role='option']"));
  const at = options.indexOf(event.target as HTMLElement);
  if (at < 0) return;
  event.preventDefault();
  const next = options[at + (event.key === "ArrowDown" ? 1 : -1)];
  if (!next) return;
  next.focus();
  next.scrollIntoView?.({ block: "nearest" });
  next.click();
}
