// The terminal as the frame mounts it: its code loads on first use.
import { lazy, Suspense } from "react";
import type { TerminalPanelProps } from "./TerminalPanel";

const TerminalPanel = lazy(() => import("./TerminalPanel"));

export function TerminalDock(props: TerminalPanelProps) {
  return (
    <Suspense fallback={<p className="terminal-loading">Preparando terminal…</p>}>
      <TerminalPanel {...props} />
    </Suspense>
  );
}
