import { GlobalWorkerOptions, getDocument, type PDFDocumentProxy } from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import { useEffect, useRef, useState } from "react";
import { decodeBase64 } from "./size";

// The worker, character maps, fonts, decoders and colour profiles are all
// part of the interface's own files; nothing is fetched from elsewhere.
GlobalWorkerOptions.workerSrc = workerUrl;

const supportFolder = (name: string) => new URL(`pdfjs/${name}/`, document.baseURI).href;

export interface PdfPreviewProps {
  base64: string;
  label: string;
}

/** One PDF version drawn page by page. */
export default function PdfPreview({ base64, label }: PdfPreviewProps) {
  const [documentProxy, setDocumentProxy] = useState<PDFDocumentProxy | null>(null);
  const [page, setPage] = useState(1);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const canvas = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    setDocumentProxy(null);
    setError(null);
    setPage(1);
    setLoading(true);
    const task = getDocument({
      data: decodeBase64(base64),
      useSystemFonts: true,
      enableXfa: false,
      cMapUrl: supportFolder("cmaps"),
      cMapPacked: true,
      standardFontDataUrl: supportFolder("standard_fonts"),
      wasmUrl: supportFolder("wasm"),
      iccUrl: supportFolder("iccs"),
    });
    let current = true;
    task.promise.then(
      (proxy) => {
        if (current) setDocumentProxy(proxy);
      },
      () => {
        if (!current) return;
        setError("No se pudo visualizar el PDF. Puede estar dañado o protegido con contraseña.");
        setLoading(false);
      },
    );
    return () => {
      current = false;
      void task.destroy();
    };
  }, [base64]);

  useEffect(() => {
    if (!documentProxy) return;
    let current = true;
    let cancel: (() => void) | null = null;
    setLoading(true);
    setError(null);
    documentProxy
      .getPage(page)
      .then(async (pdfPage) => {
        if (!current || !canvas.current) return;
        const natural = pdfPage.getViewport({ scale: 1 });
        const scale = Math.min(1.25, 1800 / natural.width, 2400 / natural.height);
        const viewport = pdfPage.getViewport({ scale });
        const element = canvas.current;
        element.width = Math.ceil(viewport.width);
        element.height = Math.ceil(viewport.height);
        const task = pdfPage.render({ canvas: element, canvasContext: element.getContext("2d") ?? undefined, viewport });
        cancel = () => task.cancel();
        await task.promise;
        if (current) setLoading(false);
      })
      .catch(() => {
        if (!current) return;
        setError("No se pudo visualizar esta página del PDF.");
        setLoading(false);
      });
    return () => {
      current = false;
      cancel?.();
    };
  }, [documentProxy, page]);

  const pages = documentProxy?.numPages ?? null;
  const navigationDisabled = !documentProxy || loading;
  return (
    <div className="pdf-preview">
      <div className="pdf-controls" role="group" aria-label={`Páginas del PDF: ${label}`}>
        <button type="button" disabled={navigationDisabled || page <= 1} onClick={() => setPage((value) => value - 1)}>
          Anterior
        </button>
        <span>
          Página {page} de {pages ?? "…"}
        </span>
        <button type="button" disabled={navigationDisabled || pages === null || page >= pages} onClick={() => setPage((value) => value + 1)}>
          Siguiente
        </button>
      </div>
      {loading && !error && <p className="preview-note">Cargando página…</p>}
      {error ? (
        <p className="preview-note is-error">{error}</p>
      ) : (
        <canvas ref={canvas} className="pdf-canvas" role="img" aria-label={`${label}: página ${page} del PDF`} />
      )}
    </div>
  );
}
