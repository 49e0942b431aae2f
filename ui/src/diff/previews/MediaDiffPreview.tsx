import { IconFile } from "@tabler/icons-react";
import { Suspense, lazy, useEffect, useRef, useState } from "react";
import { errorMessage, type FilePreviewRequest } from "../../shared/backend";
import { diffClient, type FilePreview, type PreviewSide } from "../../shared/backend/clients";
import { decodeBase64, sizeText } from "./size";
import "./previews.css";

const PdfPreview = lazy(() => import("./PdfPreview"));

type Choice = "compare" | "before" | "after";
type Zoom = "fit" | "1" | "2";

/** A local address for the decoded bytes of one version, released when the version changes or goes away. */
function useObjectUrl(base64: string | null, mimeType: string, kind: string): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (base64 === null || kind === "pdf") {
      setUrl(null);
      return;
    }
    const address = URL.createObjectURL(new Blob([decodeBase64(base64)], { type: mimeType }));
    setUrl(address);
    return () => {
      URL.revokeObjectURL(address);
    };
  }, [base64, mimeType, kind]);
  return url;
}

function PreviewColumn({ label, side, preview, zoom }: { label: string; side: PreviewSide; preview: FilePreview; zoom: Zoom }) {
  const ready = side.status === "ready" && side.base64 !== null;
  const url = useObjectUrl(ready ? side.base64 : null, preview.mimeType, preview.kind);
  const [failed, setFailed] = useState(false);
  const [natural, setNatural] = useState<{ width: number; height: number } | null>(null);

  useEffect(() => {
    setFailed(false);
    setNatural(null);
  }, [side.base64, preview.kind, preview.mimeType]);

  const size = sizeText(side.size);
  const dimensions = natural ? `${natural.width} × ${natural.height} px` : "";
  const headerInfo = [dimensions, size].filter((part) => part !== "").join(" · ");

  let content;
  if (side.status === "missing") {
    content = (
      <p className="preview-note">
        <IconFile size={18} aria-hidden="true" /> El archivo no existe en esta versión.
      </p>
    );
  } else if (side.status === "too-large") {
    content = <p className="preview-note">Este archivo supera los 32 MB de la vista previa. Puedes abrir la copia local desde su menú.</p>;
  } else if (!ready) {
    content = <p className="preview-note">No se pudo leer esta versión del archivo.</p>;
  } else if (failed) {
    content = <p className="preview-note is-error">No se puede visualizar este archivo. Puede estar dañado o usar un formato que el sistema no admite.</p>;
  } else if (preview.kind === "pdf") {
    content = (
      <Suspense fallback={<p className="preview-note">Cargando PDF…</p>}>
        <PdfPreview base64={side.base64 as string} label={label} />
      </Suspense>
    );
  } else if (!url) {
    content = <p className="preview-note">Cargando…</p>;
  } else if (preview.kind === "image") {
    content = (
      <img
        className={`preview-image is-zoom-${zoom}`}
        src={url}
        alt={`Imagen: ${label}`}
        style={zoom === "2" && natural ? { width: natural.width * 2, height: natural.height * 2 } : undefined}
        onLoad={(event) => setNatural({ width: event.currentTarget.naturalWidth, height: event.currentTarget.naturalHeight })}
        onError={() => setFailed(true)}
      />
    );
  } else if (preview.kind === "audio") {
    content = <audio className="preview-player" src={url} controls preload="metadata" aria-label={`Audio: ${label}`} onError={() => setFailed(true)} />;
  } else {
    content = (
      <video className="preview-player" src={url} controls preload="metadata" playsInline aria-label={`Video: ${label}`} onError={() => setFailed(true)} />
    );
  }

  const alignTop = preview.kind === "pdf" || (preview.kind === "image" && zoom !== "fit" && ready && !failed);
  return (
    <section className="preview-column" aria-label={`${label}: vista previa`}>
      <header className="preview-column-header">
        <strong>{label}</strong>
        <span>{headerInfo}</span>
      </header>
      <div className={`preview-content${alignTop ? " is-top" : ""}`}>{content}</div>
    </section>
  );
}

/** Both versions of an image, audio, video or PDF file, side by side or one at a time. */
export default function MediaDiffPreview(props: { request: FilePreviewRequest }) {
  const [preview, setPreview] = useState<FilePreview | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [choice, setChoice] = useState<Choice>("compare");
  const [zoom, setZoom] = useState<Zoom>("fit");
  const request = useRef(0);
  const { repoPath, filePath, oldPath, source, commitHash, parentHash } = props.request;

  useEffect(() => {
    const number = ++request.current;
    setPreview(null);
    setError(null);
    setChoice("compare");
    diffClient.preview({ repoPath, filePath, oldPath: oldPath ?? null, source, commitHash: commitHash ?? null, parentHash: parentHash ?? null }).then(
      (value) => {
        if (number === request.current) setPreview(value);
      },
      (failure) => {
        if (number === request.current) setError(errorMessage(failure));
      },
    );
    return () => {
      request.current += 1;
    };
  }, [repoPath, filePath, oldPath, source, commitHash, parentHash]);

  if (error !== null) {
    return (
      <p className="preview-note is-error" role="alert">
        No se pudo cargar la vista previa. {error}
      </p>
    );
  }
  if (!preview) return <p className="preview-note">Cargando vista previa…</p>;

  return (
    <div className="media-preview">
      <div className="media-preview-toolbar">
        <div className="media-preview-choice" role="group" aria-label="Versión de la vista previa">
          <button type="button" aria-pressed={choice === "compare"} onClick={() => setChoice("compare")}>
            Comparar
          </button>
          <button type="button" aria-pressed={choice === "before"} disabled={preview.before.status === "missing"} onClick={() => setChoice("before")}>
            Antes
          </button>
          <button type="button" aria-pressed={choice === "after"} disabled={preview.after.status === "missing"} onClick={() => setChoice("after")}>
            Después
          </button>
        </div>
        {preview.kind === "image" && (
          <label className="media-preview-zoom">
            Zoom{" "}
            <select aria-label="Zoom de imagen" value={zoom} onChange={(event) => setZoom(event.target.value as Zoom)}>
              <option value="fit">Ajustar</option>
              <option value="1">100%</option>
              <option value="2">200%</option>
            </select>
          </label>
        )}
      </div>
      <div className={`media-preview-columns is-${choice}`}>
        {choice !== "after" && <PreviewColumn key="before" label="Antes" side={preview.before} preview={preview} zoom={zoom} />}
        {choice !== "before" && <PreviewColumn key="after" label="Después" side={preview.after} preview={preview} zoom={zoom} />}
      </div>
    </div>
  );
}
