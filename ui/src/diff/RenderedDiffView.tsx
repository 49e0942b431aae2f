import { createElement, useMemo, type ReactNode } from "react";
import Markdown, { type Components, type ExtraProps } from "react-markdown";
import remarkGfm from "remark-gfm";
import { blockMark, buildMergedMarkdown } from "./markdown";
import { rehypeChangedLines } from "./markdownLines";
import type { DiffContents } from "./parse";
import "./rendered-lines.css";
import "./rendered-text.css";

export interface RenderedDiffViewProps {
  rawDiff: string;
  contents: DiffContents | null | undefined;
  onOpenLink?: (url: string, label: string) => void;
}

const MARKED_BLOCKS = ["h1", "h2", "h3", "h4", "h5", "h6", "p", "li", "pre", "tr"] as const;

/** The Markdown file rendered, with its changed blocks marked. Raw HTML is left out and images are not loaded. */
export default function RenderedDiffView({ rawDiff, contents, onOpenLink }: RenderedDiffViewProps) {
  const merged = useMemo(() => buildMergedMarkdown(rawDiff, contents), [rawDiff, contents]);

  const rehypePlugins = useMemo(() => [rehypeChangedLines(merged.text, merged.marks)], [merged]);
  const components = useMemo(() => {
    const marked = (tag: string) =>
      function Block({ node, children, ...rest }: { children?: ReactNode } & ExtraProps & Record<string, unknown>) {
        const start = node?.position?.start.line ?? 0;
        const end = node?.position?.end.line ?? start;
        const mark = blockMark(merged.marks, start, end);
        const className = [rest.className as string | undefined, mark ? `md-${mark}` : undefined].filter(Boolean).join(" ") || undefined;
        return createElement(tag, { ...rest, className, "data-mark": mark ?? undefined }, children);
      };
    const map: Components = Object.fromEntries(MARKED_BLOCKS.map((tag) => [tag, marked(tag)]));
    map.a = ({ href, children }) => {
      const url = href ?? "";
      if (/^https?:\/\//i.test(url)) {
        return (
          <a
            className="md-link"
            role="link"
            tabIndex={0}
            title={url}
            onClick={(event) => {
              event.preventDefault();
              onOpenLink?.(url, "Enlace del archivo");
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") onOpenLink?.(url, "Enlace del archivo");
            }}
          >
            {children}
          </a>
        );
      }
      return (
        <span className="md-plain-link" title={url}>
          {children}
        </span>
      );
    };
    map.img = ({ alt }) => <span className="md-image">{alt ? `Imagen: ${alt}` : "Imagen: sin descripción"}</span>;
    return map;
  }, [merged, onOpenLink]);

  return (
    <div className="rendered-diff" role="region" aria-label="Diferencias renderizadas de Markdown">
      <div className="rendered-diff-legend">
        <span className="md-added">Añadido</span>
        <span className="md-removed">Eliminado</span>
        <span className="md-changed">Modificado</span>
      </div>
      <div className="rendered-diff-body">
        <Markdown remarkPlugins={[remarkGfm]} rehypePlugins={rehypePlugins} skipHtml components={components}>
          {merged.text}
        </Markdown>
      </div>
    </div>
  );
}
