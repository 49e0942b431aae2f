// The failures of the commands a dialog runs, kept for the dialog to show inside itself: a card
// may be held out of sight beside a dialog that leaves no room, and the user looks at the
// dialog. The notices still go to the window's reporting as they came (the card, the centre).

import { useCallback, useEffect, useRef, useState } from "react";
import { cardDetails, type MessageType, type ShowMessage, type ShowProgress } from "../notify";

/** A failure (or a warning) as a dialog shows it: what its card would say. */
export interface DialogNotice {
  type: "error" | "warning";
  title: string;
  message?: string;
  /** What Git (or a hook) wrote, folded behind "Ver detalles". */
  details?: string;
}

export interface DialogNotices {
  /** The window's reporting, with the dialog's failures kept while it is open. */
  showMessage: ShowMessage;
  /** The window's progress; a new one clears the failure kept. */
  showProgress: ShowProgress;
  /** The last failure reported while the dialog was open, until another command starts or it closes. */
  notice: DialogNotice | null;
  clear: () => void;
}

const failing = (type: MessageType | undefined): type is "error" | "warning" => type === "error" || type === "warning";

/**
 * Wraps the window's `showMessage` and `showProgress` for the flows of a dialog that is `open`:
 * a failure or a warning they report while it is open is kept as the dialog's notice; a
 * success, or a new command's progress, clears it, and so does closing the dialog.
 */
export function useDialogNotices(open: boolean, showMessage: ShowMessage, showProgress: ShowProgress): DialogNotices {
  const [notice, setNotice] = useState<DialogNotice | null>(null);
  const isOpen = useRef(open);
  isOpen.current = open;
  useEffect(() => {
    if (!open) setNotice(null);
  }, [open]);

  const keep: ShowMessage = useCallback((title, type, message, _action, options) => {
    if (!isOpen.current) return;
    if (!failing(type)) {
      setNotice(null);
      return;
    }
    // Git's words show under the sentence even where the card offers an action instead: the
    // dialog does not.
    const details = cardDetails(title, message, undefined, options?.details);
    setNotice({ type, title, ...(message ? { message } : {}), ...(details !== undefined ? { details } : {}) });
  }, []);

  // The calls go on to the window's reporting with the arguments as they came.
  const reportMessage: ShowMessage = useCallback(
    (...args) => {
      keep(...args);
      showMessage(...args);
    },
    [keep, showMessage],
  );

  const reportProgress: ShowProgress = useCallback(
    (...args) => {
      setNotice(null);
      const handle = showProgress(...args);
      return {
        success: (...done) => {
          keep(done[0], "success", done[1], undefined, done[2]);
          handle.success(...done);
        },
        warning: (...done) => {
          keep(done[0], "warning", done[1], undefined, done[2]);
          handle.warning(...done);
        },
        error: (...failed) => {
          keep(failed[0], "error", failed[1], undefined, failed[2]);
          handle.error(...failed);
        },
        dismiss: () => handle.dismiss(),
      };
    },
    [keep, showProgress],
  );

  const clear = useCallback(() => setNotice(null), []);
  return { showMessage: reportMessage, showProgress: reportProgress, notice, clear };
}
