import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import type { ChangedFile } from "../shared/backend/clients";
import { changedFileStatusLabel } from "../shared/commits";
import { DiffViewer } from "../shared/diff";
import { fileDiffs } from "./comparisonFiles";

export interface ComparisonFilesProps {
  files: readonly ChangedFile[];
  /** The diff text of every file, as Git wrote it. */
  diff: string;
  onOpenLink?: (url: string, label: string) => void;
}

const letterOf = (file: ChangedFile) => (file.status.charAt(0) || "M").toUpperCase();

/** The changed files of a comparison beside the diff of the chosen one. */
export function ComparisonFiles({ files, diff, onOpenLink }: ComparisonFilesProps) {
  const diffs = useMemo(() => fileDiffs(files, diff), [files, diff]);
  const [chosen, setChosen] = useState(0);
  const list = useRef<HTMLUListElement>(null);
  const ids = useId();
  const optionId = (index: number) => `${ids}-file-${index}`;

  useEffect(() => setChosen(0), [files]);
  useEffect(() => {
    list.current?.children[chosen]?.scrollIntoView?.({ block: "nearest" });
  }, [chosen]);

  const shown = Math.min(chosen, files.length - 1);
  const file = files[shown];

  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    const last = files.length - 1;
    const next =
      event.key === "ArrowDown" ? Math.min(last, shown + 1) : event.key === "ArrowUp" ? Math.max(0, shown - 1) : event.key === "Home" ? 0 : event.key === "End" ? last : null;
    if (next === null) return;
    event.preventDefault();
    setChosen(next);
  };

  return (
    <div className="comparison-split">
      <section className="comparison-section comparison-file-list" aria-labelledby={`${ids}-files`}>
        <span className="comparison-eyebrow">Cambios detectados</span>
        <h3 id={`${ids}-files`}>
          Archivos modificados <span className="comparison-count">{files.length}</span>
        </h3>
        <ul
          ref={list}
          className="comparison-files"
          role="listbox"
          aria-labelledby={`${ids}-files`}
          aria-activedescendant={optionId(shown)}
          tabIndex={0}
          onKeyDown={onKeyDown}
        >
          {files.map((item, index) => {
            const label = item.oldPath ? `${item.oldPath} → ${item.path}` : item.path;
            const letter = letterOf(item);
            return (
              <li
                key={`${item.oldPath ?? ""}\u0000${item.path}`}
                id={optionId(index)}
                role="option"
                aria-selected={index === shown}
                className={index === shown ? "is-selected" : undefined}
                title={label}
                onClick={() => setChosen(index)}
              >
                <span className={`status-badge is-${letter.toLowerCase()}`} aria-label={changedFileStatusLabel(letter)}>
                  {item.status}
                </span>
                <span className="comparison-file-name">{label}</span>
              </li>
            );
          })}
        </ul>
      </section>
      <section className="comparison-section comparison-file-diff" aria-label={`Diferencias de ${file.path}`}>
        <span className="comparison-eyebrow">Revisión textual</span>
        <h3>Diff entre referencias</h3>
        <header className="comparison-file-header">
          <span className={`status-badge is-${letterOf(file).toLowerCase()}`} title={changedFileStatusLabel(letterOf(file))}>
            {file.status}
          </span>
          <strong title={file.path}>{file.path}</strong>
          {file.oldPath && <span className="comparison-file-old">desde {file.oldPath}</span>}
        </header>
        <DiffViewer rawDiff={diffs[shown] ?? ""} onOpenLink={onOpenLink} emptyMessage="Este archivo no tiene cambios de texto entre las referencias." />
      </section>
    </div>
  );
}
