import { Fragment, Suspense, lazy, useEffect, useMemo, useState, type ReactNode } from "react";
import type { FilePreviewRequest } from "../shared/backend";
import {
  fullFileRows,
  hasPreview,
  isMarkdownPath,
  parseUnifiedDiff,
  splitDiffHunks,
  textLines,
  type DiffContents,
  type DiffLayout,
  type DiffRow,
  type HunkBlock,
  type ParsedDiff,
} from "./parse";

const RenderedDiffView = lazy(() => import("./RenderedDiffView"));
const MediaDiffPreview = lazy(() => import("./previews/MediaDiffPreview"));

export type DiffMode = "preview" | "split" | "unified" | "file" | "rendered";

export interface LineSelection {
  hunkId: string;
  lineIndexes: ReadonlySet<number>;
}

export interface DiffViewerProps {
  rawDiff: string;
  filePath?: string;
  contents?: DiffContents | null;
  previewRequest?: FilePreviewRequest | null;
  onOpenLink?: (url: string, label: string) => void;
  emptyMessage?: string;
  onHunkAction?: (block: HunkBlock, lines?: ReadonlySet<number>) => void;
  onHunkDiscard?: (block: HunkBlock, lines?: ReadonlySet<number>) => void;
  onLineSelectionChange?: (hunkId: string, lineIndex: number) => void;
  selectedLineSelection?: LineSelection | null;
  hunkActionLabel?: string;
  selectedLinesActionLabel?: string;
  hunkDiscardLabel?: string;
  selectedLinesDiscardLabel?: string;
  hunkActionBusy?: boolean;
  /** Why the hunk and line actions are refused before any press; they are shown disabled with it. */
  hunkActionsRefusal?: string | null;
}

export function DiffLoading() {
  return (
    <div className="diff-loading" role="status" aria-label="Cargando diferencias">
      <span />
      <span />
      <span />
    </div>
  );
}

const MINUS = "\u2212";

/** What a line that is neither content nor header reads as: Git's note on a binary file in Spanish, others as they came. */
function metaText(text: string): string {
  return text.startsWith("Binary files ") ? "Archivo binario: no tiene diferencias de texto que mostrar." : text;
}

interface RowsProps {
  rows: readonly DiffRow[];
  layout: DiffLayout;
  block?: HunkBlock;
  selection?: LineSelection | null;
  onToggle?: (hunkId: string, lineIndex: number) => void;
}

function LineBox({ block, index, side, number, selection, onToggle }: {
  block: HunkBlock;
  index: number;
  side: "removed" | "added";
  number: number | null;
  selection?: LineSelection | null;
  onToggle?: (hunkId: string, lineIndex: number) => void;
}) {
  const checked = selection?.hunkId === block.id && selection.lineIndexes.has(index);
  return (
    <input
      type="checkbox"
      className="diff-line-box"
      aria-label={`Seleccionar línea ${number ?? (side === "removed" ? "eliminada" : "añadida")}`}
      checked={checked}
      onChange={() => onToggle?.(block.id, index)}
    />
  );
}

function DiffRows({ rows, layout, block, selection, onToggle }: RowsProps) {
  const box = (row: Extract<DiffRow, { leftText: string }>, side: "removed" | "added") => {
    if (!block || !onToggle) return null;
    const index = side === "removed" ? row.patchLineIndexes[0] : row.patchLineIndexes[row.patchLineIndexes.length - 1];
    if (index === undefined) return null;
    return <LineBox block={block} index={index} side={side} number={side === "removed" ? row.leftNumber : row.rightNumber} selection={selection} onToggle={onToggle} />;
  };
  return (
    <>
      {rows.map((row, position) => {
        if (!("leftText" in row)) {
          return (
            <tr key={position} className={`diff-row is-${row.kind}`}>
              <td colSpan={layout === "split" ? 6 : 4} title={row.text}>
                {metaText(row.text)}
              </td>
            </tr>
          );
        }
        if (layout === "split") {
          const leftMarked = row.kind === "removed" || row.kind === "changed";
          const rightMarked = row.kind === "added" || row.kind === "changed";
          return (
            <tr key={position} className={`diff-row is-${row.kind}`}>
              <td className={`diff-number${leftMarked ? " is-removed" : ""}`}>{row.leftNumber ?? ""}</td>
              <td className={`diff-marker${leftMarked ? " is-removed" : ""}`}>
                {leftMarked && box(row, "removed")}
                {leftMarked ? MINUS : ""}
              </td>
              <td className={`diff-text${leftMarked ? " is-removed" : ""}`}>{row.leftNumber === null ? "" : row.leftText}</td>
              <td className={`diff-number${rightMarked ? " is-added" : ""}`}>{row.rightNumber ?? ""}</td>
              <td className={`diff-marker${rightMarked ? " is-added" : ""}`}>
                {rightMarked && box(row, "added")}
                {rightMarked ? "+" : ""}
              </td>
              <td className={`diff-text${rightMarked ? " is-added" : ""}`}>{row.rightNumber === null ? "" : row.rightText}</td>
            </tr>
          );
        }
        const marker = row.kind === "added" ? "+" : row.kind === "removed" ? MINUS : "";
        return (
          <tr key={position} className={`diff-row is-${row.kind}`}>
            <td className="diff-number">{row.leftNumber ?? ""}</td>
            <td className="diff-number">{row.rightNumber ?? ""}</td>
            <td className="diff-marker">
              {row.kind === "added" && box(row, "added")}
              {row.kind === "removed" && box(row, "removed")}
              {marker}
            </td>
            <td className="diff-text">{row.kind === "removed" ? row.leftText : row.rightText}</td>
          </tr>
        );
      })}
    </>
  );
}

function DiffTable({ layout, wrap, children }: { layout: DiffLayout; wrap: boolean; children: ReactNode }) {
  return (
    <div className={`diff-table-scroll${wrap ? " is-wrapped" : ""}`}>
      {/* Side by side without wrapping, each half keeps its width and a long line scrolls
          within its own side, so that a very long line never pushes the other side away. */}
      <table className={`diff-table is-${layout}${layout === "split" && !wrap ? " is-halves" : ""}`}>
        {layout === "split" ? (
          <colgroup>
            <col className="diff-col-number" />
            <col className="diff-col-marker" />
            <col />
            <col className="diff-col-number" />
            <col className="diff-col-marker" />
            <col />
          </colgroup>
        ) : (
          <colgroup>
            <col className="diff-col-number" />
            <col className="diff-col-number" />
            <col className="diff-col-marker" />
            <col />
          </colgroup>
        )}
        <thead>
          {layout === "split" ? (
            <tr>
              <th colSpan={3}>Antes</th>
              <th colSpan={3}>Después</th>
            </tr>
          ) : (
            <tr>
              <th>Antes</th>
              <th>Después</th>
              <th colSpan={2}>Contenido</th>
            </tr>
          )}
        </thead>
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}

type FileSide = "before" | "after";

// The chosen side belongs to the viewer, so that it outlasts a switch to another mode and back.
function FileView({ contents, wrap, side, onSide }: {
  contents: DiffContents | null | undefined;
  wrap: boolean;
  side: FileSide;
  onSide: (side: FileSide) => void;
}) {
  const before = contents?.before ?? null;
  const after = contents?.after ?? null;
  const shown: FileSide = side === "before" ? (before !== null ? "before" : "after") : after !== null ? "after" : "before";
  const text = shown === "before" ? before : after;
  const lines = textLines(text);
  return (
    <div className="diff-file-view">
      <div className="diff-file-bar">
        <div className="diff-side-switch" role="group" aria-label="Versión del archivo">
          <button type="button" aria-pressed={shown === "before"} disabled={before === null} onClick={() => onSide("before")}>
            Antes
          </button>
          <button type="button" aria-pressed={shown === "after"} disabled={after === null} onClick={() => onSide("after")}>
            Después
          </button>
        </div>
        <span className="diff-file-count">{lines.length} líneas · Archivo completo</span>
      </div>
      {lines.length === 0 ? (
        <p className="diff-empty">{text === "" ? "El archivo está vacío." : "No hay contenido textual disponible."}</p>
      ) : (
        <div className={`diff-table-scroll${wrap ? " is-wrapped" : ""}`}>
          <table className="diff-table is-file">
            <colgroup>
              <col className="diff-col-number" />
              <col />
            </colgroup>
            <tbody>
              {lines.map((line, index) => (
                <tr key={index} className="diff-row is-context">
                  <td className="diff-number">{index + 1}</td>
                  <td className="diff-text">{line}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

/** Every textual difference of the interface: side by side, unified, whole file, rendered Markdown or media preview. */
export function DiffViewer(props: DiffViewerProps) {
  const { rawDiff, filePath, contents, previewRequest } = props;
  const emptyMessage = props.emptyMessage ?? "No hay cambios de texto para mostrar.";
  const previewOffered = !!previewRequest && hasPreview(filePath);
  const hasText = !!contents && (contents.before !== null || contents.after !== null);
  const initialMode: DiffMode = previewOffered ? "preview" : "split";
  const [mode, setMode] = useState<DiffMode>(initialMode);
  const [wrap, setWrap] = useState(true);
  const [fileSide, setFileSide] = useState<FileSide>("after");

  useEffect(() => {
    setMode(previewOffered ? "preview" : "split");
  }, [filePath, previewOffered]);

  const layout: DiffLayout = mode === "unified" ? "unified" : "split";
  const parsed: ParsedDiff = useMemo(() => {
    const result = parseUnifiedDiff(rawDiff, layout);
    return result.rows.length > 0 ? result : fullFileRows(contents);
  }, [rawDiff, layout, contents]);
  const actionsOffered = !!(props.onHunkAction || props.onHunkDiscard);
  const blocks = useMemo(() => (actionsOffered ? splitDiffHunks(rawDiff, layout) : []), [rawDiff, layout, actionsOffered]);

  const modes: { mode: DiffMode; label: string; disabled?: boolean; title?: string }[] = [];
  if (previewOffered) modes.push({ mode: "preview", label: "Vista previa" });
  modes.push({ mode: "split", label: "Lado a lado" }, { mode: "unified", label: "Unificado" });
  const textTitle = hasText ? "Ver el archivo completo" : "No hay contenido textual completo disponible";
  if (filePath) modes.push({ mode: "file", label: "Archivo", disabled: !hasText, title: textTitle });
  if (isMarkdownPath(filePath)) modes.push({ mode: "rendered", label: "Vista renderizada", disabled: !hasText, title: textTitle });

  const refusal = props.hunkActionsRefusal ?? null;
  const busy = (props.hunkActionBusy ?? false) || refusal !== null;
  const refusalTitle = refusal ?? undefined;
  const selection = props.selectedLineSelection ?? null;

  const body = (() => {
    if (mode === "preview" && previewRequest) {
      return (
        <Suspense fallback={<DiffLoading />}>
          <MediaDiffPreview request={previewRequest} />
        </Suspense>
      );
    }
    if (mode === "file") return <FileView contents={contents} wrap={wrap} side={fileSide} onSide={setFileSide} />;
    if (mode === "rendered") {
      return (
        <Suspense fallback={<DiffLoading />}>
          <RenderedDiffView rawDiff={rawDiff} contents={contents} onOpenLink={props.onOpenLink} />
        </Suspense>
      );
    }
    if (parsed.rows.length === 0) {
      return <p className="diff-empty">{hasText ? "El archivo está vacío." : emptyMessage}</p>;
    }
    if (actionsOffered && blocks.length > 0) {
      return (
        <div className="diff-hunks">
          {refusal && (
            <p className="diff-refusal" role="note">
              {refusal}
            </p>
          )}
          {blocks.map((block) => {
            const count = selection?.hunkId === block.id ? selection.lineIndexes.size : 0;
            const lines = count > 0 ? selection?.lineIndexes : undefined;
            return (
              <section key={block.id} className="diff-hunk" aria-label={block.header}>
                <div className="diff-hunk-toolbar">
                  <code>{block.header}</code>
                  <span className="diff-hunk-actions">
                    {props.onHunkDiscard && count > 0 && (
                      <button type="button" className="is-danger" disabled={busy} title={refusalTitle} onClick={() => props.onHunkDiscard?.(block, lines)}>
                        {busy ? "Aplicando…" : `${props.selectedLinesDiscardLabel ?? "Descartar líneas"} (${count})`}
                      </button>
                    )}
                    {props.onHunkAction && count > 0 && (
                      <button type="button" disabled={busy} title={refusalTitle} onClick={() => props.onHunkAction?.(block, lines)}>
                        {busy ? "Aplicando…" : `${props.selectedLinesActionLabel ?? "Aplicar líneas"} (${count})`}
                      </button>
                    )}
                    {props.onHunkDiscard && (
                      <button type="button" className="is-danger" disabled={busy} title={refusalTitle} onClick={() => props.onHunkDiscard?.(block)}>
                        {busy && !refusal ? "Aplicando…" : props.hunkDiscardLabel ?? "Descartar hunk"}
                      </button>
                    )}
                    {props.onHunkAction && (
                      <button type="button" disabled={busy} title={refusalTitle} onClick={() => props.onHunkAction?.(block)}>
                        {busy && !refusal ? "Aplicando…" : props.hunkActionLabel ?? "Aplicar hunk"}
                      </button>
                    )}
                  </span>
                </div>
                <DiffTable layout={layout} wrap={wrap}>
                  <DiffRows rows={block.parsed.rows} layout={layout} block={block} selection={selection} onToggle={refusal ? undefined : props.onLineSelectionChange} />
                </DiffTable>
              </section>
            );
          })}
        </div>
      );
    }
    return (
      <DiffTable layout={layout} wrap={wrap}>
        <DiffRows rows={parsed.rows} layout={layout} />
      </DiffTable>
    );
  })();

  const statistics = mode === "file" || mode === "rendered" ? parseUnifiedDiff(rawDiff, "split") : parsed;
  const stats = mode === "file" || mode === "rendered" ? (statistics.rows.length > 0 ? statistics : fullFileRows(contents)) : parsed;

  return (
    <div className="diff-viewer">
      <div className="diff-summary">
        <div className="diff-modes" role="group" aria-label="Vista del archivo">
          {modes.map((item) => (
            <button key={item.mode} type="button" aria-pressed={mode === item.mode} disabled={item.disabled} title={item.title} onClick={() => setMode(item.mode)}>
              {item.label}
            </button>
          ))}
        </div>
        {mode !== "preview" && (
          <span className="diff-stats" role="img" aria-label={`${stats.additions} líneas añadidas, ${stats.deletions} líneas eliminadas`}>
            <span className="is-added">+{stats.additions}</span>
            <span className="is-removed">
              {MINUS}
              {stats.deletions}
            </span>
          </span>
        )}
        {mode !== "preview" && mode !== "rendered" && (
          <label className="diff-wrap-toggle">
            <input type="checkbox" checked={wrap} onChange={(event) => setWrap(event.target.checked)} /> Ajustar líneas
          </label>
        )}
      </div>
      <div className="diff-body">
        <Fragment key={mode}>{body}</Fragment>
      </div>
    </div>
  );
}
