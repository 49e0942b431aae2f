import {
  IconArrowsExchange,
  IconBrandGithub,
  IconCloudDownload,
  IconCloudUpload,
  IconDownload,
  IconFileDiff,
  IconFolder,
  IconFolderOpen,
  IconGitBranch,
  IconGitCommit,
  IconGitMerge,
  IconPlus,
  IconRefresh,
  IconSearch,
  IconServer,
  IconSettings,
  IconStack2,
  IconTag,
  IconTerminal2,
  IconTransfer,
} from "@tabler/icons-react";
import { Fragment, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { filterEntries, GROUP_ORDER, type PaletteEntry, type PaletteIcon } from "./entries";

const ICONS: Record<PaletteIcon, ReactNode> = {
  "folder-open": <IconFolderOpen size={18} />,
  plus: <IconPlus size={18} />,
  settings: <IconSettings size={18} />,
  folder: <IconFolder size={18} />,
  github: <IconBrandGithub size={18} />,
  commit: <IconGitCommit size={18} />,
  changes: <IconFileDiff size={18} />,
  refresh: <IconRefresh size={18} />,
  terminal: <IconTerminal2 size={18} />,
  download: <IconDownload size={18} />,
  pull: <IconCloudDownload size={18} />,
  upload: <IconCloudUpload size={18} />,
  merge: <IconGitMerge size={18} />,
  rebase: <IconTransfer size={18} />,
  branch: <IconGitBranch size={18} />,
  remote: <IconServer size={18} />,
  switch: <IconArrowsExchange size={18} />,
  stash: <IconStack2 size={18} />,
  tag: <IconTag size={18} />,
};

export interface CommandPaletteProps {
  open: boolean;
  entries: readonly PaletteEntry[];
  close: () => void;
}

/** Moves the highlight by one with wrapping, or to an end. */
export function nextHighlight(current: number, count: number, key: string): number {
  if (count === 0) return 0;
  switch (key) {
    case "ArrowDown":
      return (current + 1) % count;
    case "ArrowUp":
      return (current - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return current;
  }
}

export function CommandPalette({ open, entries, close }: CommandPaletteProps) {
  if (!open) return null;
  return <PaletteDialog entries={entries} close={close} />;
}

function PaletteDialog({ entries, close }: { entries: readonly PaletteEntry[]; close: () => void }) {
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const returnFocus = useRef<Element | null>(document.activeElement);
  const listed = useMemo(() => filterEntries(entries, query), [entries, query]);
  const position = Math.min(highlight, Math.max(0, listed.length - 1));

  useEffect(() => {
    const frame = requestAnimationFrame(() => field.current?.focus());
    const previous = returnFocus.current;
    return () => {
      cancelAnimationFrame(frame);
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
    };
  }, []);

  const choose = (entry: PaletteEntry | undefined) => {
    if (!entry) return;
    close();
    entry.run();
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close();
    } else if (event.key === "Enter") {
      event.preventDefault();
      choose(listed[position]);
    } else if (["ArrowDown", "ArrowUp", "Home", "End"].includes(event.key)) {
      event.preventDefault();
      setHighlight(nextHighlight(position, listed.length, event.key));
    } else if (event.key === "Tab") {
      event.preventDefault();
      field.current?.focus();
    }
  };

  const highlighted = listed[position];
  useEffect(() => {
    if (!highlighted) return;
    document.getElementById(`command-palette-item-${highlighted.id}`)?.scrollIntoView?.({ block: "nearest" });
  }, [highlighted]);

  return (
    <div className="palette-backdrop" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div className="command-palette" role="dialog" aria-modal="true" aria-labelledby="command-palette-title" onKeyDown={onKeyDown}>
        <div className="palette-search">
          <IconSearch size={18} aria-hidden="true" />
          <input
            ref={field}
            type="text"
            placeholder="Buscar acciones, repositorios, ramas o commits…"
            aria-label="Buscar comandos"
            autoComplete="off"
            spellCheck={false}
            role="combobox"
            aria-expanded="true"
            aria-controls="command-palette-results"
            aria-activedescendant={highlighted ? `command-palette-item-${highlighted.id}` : undefined}
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setHighlight(0);
            }}
          />
          <kbd>Esc</kbd>
        </div>
        <header className="palette-header">
          <p className="settings-eyebrow">Command Palette</p>
          <h2 id="command-palette-title">¿Qué quieres hacer?</h2>
          <span className="palette-count">{listed.length === 1 ? "1 resultado" : `${listed.length} resultados`}</span>
        </header>
        <div className="palette-results" id="command-palette-results" role="listbox" aria-label="Resultados de comandos">
          {listed.length === 0 ? (
            <div className="palette-empty">
              <strong>No encontramos comandos</strong>
              <span>Prueba con otra palabra, una rama o parte del SHA.</span>
            </div>
          ) : (
            GROUP_ORDER.map((group) => {
              const members = listed.filter((entry) => entry.group === group);
              if (members.length === 0) return null;
              return (
                <Fragment key={group}>
                  <div className="palette-group" role="presentation">
                    {group}
                  </div>
                  {members.map((entry) => {
                    const active = entry === highlighted;
                    return (
                      <div
                        key={entry.id}
                        id={`command-palette-item-${entry.id}`}
                        role="option"
                        aria-selected={active}
                        className={`palette-item${active ? " is-active" : ""}`}
                        onMouseMove={() => setHighlight(listed.indexOf(entry))}
                        onClick={() => choose(entry)}
                      >
                        <span className="palette-item-icon" aria-hidden="true">
                          {ICONS[entry.icon]}
                        </span>
                        <span className="palette-item-text">
                          <strong>{entry.label}</strong>
                          {entry.description && <span>{entry.description}</span>}
                        </span>
                        {entry.meta && <span className="palette-item-meta">{entry.meta}</span>}
                        {entry.shortcut && <kbd>{entry.shortcut}</kbd>}
                      </div>
                    );
                  })}
                </Fragment>
              );
            })
          )}
        </div>
        <footer className="palette-footer">
          <span>
            <kbd>↑</kbd>
            <kbd>↓</kbd> navegar
          </span>
          <span>
            <kbd>Enter</kbd> abrir
          </span>
          <span>
            <kbd>Esc</kbd> cerrar
          </span>
        </footer>
      </div>
    </div>
  );
}
