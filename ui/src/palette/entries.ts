// The command palette's entries, built anew from the main window's state,
// and the plain substring filter over them.

import { currentUpstream, type GitBranch, type HistoryEntry, type RepositoryStatus, type RepositoryTab, type SavedRepository } from "../shared/repository";
import type { ManagerScreen } from "../shared/screens";

export type PaletteGroup = "Acciones" | "Repositorios" | "Ramas" | "Commits";
export const GROUP_ORDER: readonly PaletteGroup[] = ["Acciones", "Repositorios", "Ramas", "Commits"];

export type PaletteIcon =
  | "folder-open"
  | "plus"
  | "settings"
  | "folder"
  | "github"
  | "commit"
  | "changes"
  | "refresh"
  | "terminal"
  | "download"
  | "pull"
  | "upload"
  | "merge"
  | "rebase"
  | "branch"
  | "remote"
  | "switch"
  | "stash"
  | "tag";

export interface PaletteEntry {
  id: string;
  label: string;
  description?: string;
  group: PaletteGroup;
  icon: PaletteIcon;
  keywords?: string[];
  meta?: string;
  shortcut?: string;
  disabled?: boolean;
  run: () => void;
}

export interface PaletteActions {
  openNewTab: (mode: "choose" | "create") => void;
  openSettings: (section?: string) => void;
  openRecentRepository: (path: string) => void;
  forgetRecentRepository: (path: string) => void;
  openRepositoryInTab: (root: string) => void;
  showHistory: () => void;
  showChanges: () => void;
  reloadRepository: () => void;
  toggleTerminal: () => void;
  fetch: () => void;
  pull: () => void;
  push: () => void;
  openMerge: () => void;
  openRebase: () => void;
  openManager: (manager: ManagerScreen) => void;
  switchBranch: (name: string) => void;
  openRemoteBranch: (name: string) => void;
  selectCommit: (hash: string) => void;
}

export interface PaletteInputs {
  saved: readonly SavedRepository[];
  /** The saved paths whose folder could not be opened: offered to take off the list. */
  unavailable?: readonly string[];
  tabs: readonly RepositoryTab[];
  active: RepositoryStatus | null;
  branches: readonly GitBranch[];
  remoteBranches: readonly string[];
  history: readonly HistoryEntry[];
  terminalOpen: boolean;
  /** A fetch, pull or push runs. */
  remoteActionRunning: boolean;
  /** Remote action, merge or rebase screen action, or a rebase in progress or stored. */
  busy: boolean;
  dataLoading: boolean;
  mergeStored: boolean;
  rebaseStored: boolean;
  branchOperationRunning: boolean;
  githubRepository: string | null;
  rewrittenBranch: string | null;
}

function pullHint(active: RepositoryStatus): string {
  if (active.behind > 0) {
    return active.behind === 1
      ? "Integrar 1 commit pendiente del remoto."
      : `Integrar ${active.behind} commits pendientes del remoto.`;
  }
  return "Integrar cambios del remoto en tu rama actual.";
}

function pushHint(active: RepositoryStatus, branches: readonly GitBranch[], rewritten: string | null): string {
  if (rewritten) {
    return `La historia de ${rewritten} fue reescrita. Se publicará con force-with-lease para proteger los cambios remotos.`;
  }
  const upstream = currentUpstream(active, branches.find((branch) => branch.current));
  if (upstream) {
    if (active.ahead > 0) {
      return active.ahead === 1 ? `1 commit pendiente de publicar en ${upstream}.` : `${active.ahead} commits pendientes de publicar en ${upstream}.`;
    }
    return "No hay commits pendientes de enviar.";
  }
  return "Publicar la rama actual en un remoto.";
}

/** The managers the palette opens, in their list order: manager, id, label, description, icon, keywords. */
const MANAGER_ENTRIES: readonly [ManagerScreen, string, string, string, PaletteIcon, string[]][] = [
  ["branches", "open-branches", "Administrar ramas", "Cambia, crea, compara o elimina ramas locales.", "branch", ["branch", "checkout", "comparar"]],
  ["remotes", "open-remotes", "Administrar remotos", "Revisa URLs, upstream y acciones de sincronización.", "remote", ["origin", "remote", "url"]],
  ["worktrees", "open-worktrees", "Administrar worktrees", "Crea, abre y elimina worktrees secundarios de forma segura.", "switch", ["worktree", "carpeta", "checkout aislado"]],
  ["stashes", "open-stashes", "Abrir stash", "Guarda o recupera cambios apartados.", "stash", ["stash", "guardar cambios", "reserva"]],
  ["tags", "open-tags", "Abrir tags", "Consulta y crea referencias etiquetadas.", "tag", ["tag", "etiqueta", "release"]],
];

export function buildPaletteEntries(inputs: PaletteInputs, actions: PaletteActions): PaletteEntry[] {
  const entries: PaletteEntry[] = [
    {
      id: "open-repository",
      label: "Abrir repositorio",
      description: "Elige una carpeta Git local.",
      group: "Acciones",
      icon: "folder-open",
      keywords: ["abrir", "carpeta", "local", "proyecto"],
      shortcut: "Ctrl/Cmd O",
      run: () => actions.openNewTab("choose"),
    },
    {
      id: "create-repository",
      label: "Crear repositorio",
      description: "Inicializa un repositorio Git en una carpeta nueva.",
      group: "Acciones",
      icon: "plus",
      keywords: ["nuevo", "inicializar", "init"],
      run: () => actions.openNewTab("create"),
    },
    {
      id: "open-settings",
      label: "Abrir ajustes",
      description: "Temas, tipografía, zoom y preferencias de Git.",
      group: "Acciones",
      icon: "settings",
      keywords: ["configuración", "preferencias", "apariencia"],
      run: () => actions.openSettings(),
    },
  ];

  const listed = new Set<string>();
  for (const repository of inputs.saved) {
    listed.add(repository.path);
    const gone = inputs.unavailable?.includes(repository.path) ?? false;
    entries.push({
      id: `repository-${encodeURIComponent(repository.path)}`,
      label: repository.name,
      description: gone ? `No disponible · ${repository.path}` : repository.path,
      group: "Repositorios",
      icon: "folder",
      keywords: ["reciente", "repositorio", repository.path],
      meta: gone ? "No disponible" : "Reciente",
      run: () => actions.openRecentRepository(repository.path),
    });
    // A folder that is gone, or could not be opened, can be taken off the list from here.
    if (gone)
      entries.push({
        id: `forget-repository-${encodeURIComponent(repository.path)}`,
        label: "Quitar de recientes",
        description: `${repository.name} · ${repository.path}`,
        group: "Repositorios",
        icon: "folder",
        keywords: ["olvidar", "eliminar", "reciente", repository.name, repository.path],
        meta: "No disponible",
        run: () => actions.forgetRecentRepository(repository.path),
      });
  }
  for (const tab of inputs.tabs) {
    if (tab.kind !== "repository" || listed.has(tab.root)) continue;
    listed.add(tab.root);
    entries.push({
      id: `open-tab-repository-${encodeURIComponent(tab.root)}`,
      label: tab.name,
      description: tab.root,
      group: "Repositorios",
      icon: "folder",
      keywords: ["abierto", "pestaña", tab.branch, tab.root],
      meta: "Abierto",
      run: () => actions.openRepositoryInTab(tab.root),
    });
  }
  entries.push({
    id: "open-github-integration",
    label: "Conectar cuenta de GitHub",
    description: "Inicia o administra la conexión desde Integraciones, sin abrir un repositorio.",
    group: "Acciones",
    icon: "github",
    keywords: ["github", "cuenta", "login", "iniciar sesión", "oauth", "integraciones"],
    run: () => actions.openSettings("integrations"),
  });

  const active = inputs.active;
  if (!active) return entries;

  const { busy } = inputs;
  const mergeShown = active.mergeInProgress || inputs.mergeStored;
  const rebaseShown = active.rebaseInProgress || inputs.rebaseStored;
  entries.push(
    {
      id: "workspace-history",
      label: "Ver historial",
      description: "Explora commits, autores, fechas y archivos modificados.",
      group: "Acciones",
      icon: "commit",
      keywords: ["commits", "historial", "log", "sha"],
      shortcut: "Ctrl/Cmd 1",
      run: actions.showHistory,
    },
    {
      id: "workspace-changes",
      label: "Ver cambios",
      description: "Abre el Working Tree y sus archivos pendientes.",
      group: "Acciones",
      icon: "changes",
      keywords: ["working tree", "diff", "archivos", "stage"],
      shortcut: "Ctrl/Cmd 2",
      run: actions.showChanges,
    },
    {
      id: "refresh-repository",
      label: "Actualizar repositorio",
      description: "Vuelve a leer el estado, ramas, worktrees e historial.",
      group: "Acciones",
      icon: "refresh",
      keywords: ["recargar", "reload", "refresh"],
      disabled: busy || inputs.dataLoading,
      run: actions.reloadRepository,
    },
    {
      id: "toggle-terminal",
      label: inputs.terminalOpen ? "Cerrar terminal" : "Abrir terminal",
      description: "Muestra u oculta la terminal integrada.",
      group: "Acciones",
      icon: "terminal",
      keywords: ["shell", "consola", "línea de comandos"],
      shortcut: "Ctrl/Cmd J",
      disabled: inputs.remoteActionRunning,
      run: actions.toggleTerminal,
    },
    {
      id: "fetch-repository",
      label: "Fetch",
      description: "Actualiza las referencias del remoto.",
      group: "Acciones",
      icon: "download",
      keywords: ["obtener", "remoto", "sincronizar"],
      disabled: busy,
      run: actions.fetch,
    },
    {
      id: "pull-repository",
      label: "Pull",
      description: pullHint(active),
      group: "Acciones",
      icon: "pull",
      keywords: ["traer", "integrar", "remoto"],
      disabled: busy,
      run: actions.pull,
    },
    {
      id: "push-repository",
      label: "Push",
      description: pushHint(active, inputs.branches, inputs.rewrittenBranch),
      group: "Acciones",
      icon: "upload",
      keywords: ["publicar", "enviar", "remoto"],
      disabled: busy,
      run: actions.push,
    },
    {
      id: "merge-branches",
      label: mergeShown ? "Resolver merge" : "Abrir merge",
      description: "Previsualiza e integra una rama local.",
      group: "Acciones",
      icon: "merge",
      keywords: ["fusionar", "integrar", "conflictos"],
      disabled: busy || active.rebaseInProgress,
      run: actions.openMerge,
    },
    {
      id: "rebase-branches",
      label: rebaseShown ? "Resolver rebase" : "Abrir rebase",
      description: "Reaplica una rama sobre otra base, con modo interactivo disponible.",
      group: "Acciones",
      icon: "rebase",
      keywords: ["reaplicar", "interactivo", "reordenar", "conflictos"],
      disabled: busy || active.mergeInProgress || inputs.mergeStored,
      run: actions.openRebase,
    },
  );
  for (const [manager, id, label, description, icon, keywords] of MANAGER_ENTRIES) {
    entries.push({ id, label, description, group: "Acciones", icon, keywords, run: () => actions.openManager(manager) });
  }
  entries.push({
    id: "open-pull-requests",
    label: "Abrir Pull Requests",
    description: inputs.githubRepository
      ? `GitHub · ${inputs.githubRepository}`
      : "Detecta un remoto de GitHub y abre el flujo de revisión.",
    group: "Acciones",
    icon: "pull",
    keywords: ["pr", "pull request", "github", "revisión", "review"],
    run: () => actions.openManager("pull-requests"),
  });

  for (const branch of inputs.branches) {
    const counts = branch.ahead !== 0 || branch.behind !== 0 ? `↑${branch.ahead} ↓${branch.behind}` : undefined;
    entries.push({
      id: `branch-${branch.name}`,
      label: branch.current ? `Rama actual: ${branch.name}` : `Cambiar a ${branch.name}`,
      description: branch.upstream ? `Upstream ${branch.upstream}` : "Rama local",
      group: "Ramas",
      icon: "branch",
      keywords: ["local", "checkout", branch.name, ...(branch.upstream ? [branch.upstream] : [])],
      meta: branch.current ? "Actual" : counts,
      disabled: branch.current || inputs.branchOperationRunning,
      run: () => actions.switchBranch(branch.name),
    });
  }
  for (const name of inputs.remoteBranches) {
    entries.push({
      id: `remote-branch-${name}`,
      label: `Abrir ${name}`,
      description: "Referencia remota",
      group: "Ramas",
      icon: "remote",
      keywords: ["remota", "origin", name],
      disabled: inputs.branchOperationRunning,
      run: () => actions.openRemoteBranch(name),
    });
  }
  for (const commit of inputs.history) {
    const author = commit.authorName || commit.authorEmail || "Autor desconocido";
    const date = commit.authoredAt ? ` · ${commit.authoredAt.slice(0, 10)}` : "";
    entries.push({
      id: `commit-${commit.hash}`,
      label: commit.subject || "(sin mensaje)",
      description: `${commit.shortHash} · ${author}${date}`,
      group: "Commits",
      icon: "commit",
      keywords: [commit.hash, commit.shortHash, commit.authorName, commit.authorEmail, ...commit.refs, ...commit.changedFiles],
      meta: commit.shortHash,
      run: () => actions.selectCommit(commit.hash),
    });
  }
  return entries;
}

/** The enabled entries whose joined text contains the query, in list order. */
export function filterEntries(entries: readonly PaletteEntry[], query: string): PaletteEntry[] {
  const needle = query.trim().toLocaleLowerCase();
  return entries.filter((entry) => {
    if (entry.disabled) return false;
    if (needle === "") return true;
    const text = [entry.label, entry.description, entry.group, entry.meta, ...(entry.keywords ?? [])]
      .filter((part): part is string => !!part)
      .join(" ")
      .toLocaleLowerCase();
    return text.includes(needle);
  });
}
