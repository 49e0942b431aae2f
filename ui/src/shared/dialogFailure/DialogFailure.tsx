import type { DialogNotice } from "./useDialogNotices";
import { useIntoView } from "./useIntoView";

export interface DialogFailureProps {
  notice: DialogNotice | null;
  className?: string;
}

/**
 * A failure shown inside the dialog whose command failed, where its buttons are: the sentence
 * whole, what Git wrote folded behind "Ver detalles", brought into sight when it comes.
 */
export function DialogFailure({ notice, className }: DialogFailureProps) {
  const box = useIntoView<HTMLDivElement>(notice);
  if (!notice) return null;
  return (
    <div ref={box} className={["dialog-failure", `is-${notice.type}`, className].filter(Boolean).join(" ")} role="alert">
      <p className="dialog-failure-title">{notice.title}</p>
      {notice.message && <p className="dialog-failure-message">{notice.message}</p>}
      {notice.details && (
        // A new failure's details start folded.
        <details key={notice.details} className="dialog-failure-details">
          <summary>Ver detalles</summary>
          <pre>{notice.details}</pre>
        </details>
      )}
    </div>
  );
}
