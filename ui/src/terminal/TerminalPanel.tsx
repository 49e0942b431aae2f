// The integrated terminal docked under the active repository: one shell session per panel,
// the commands run with their output, a command line with history, and a resizable height.
import { IconChevronDown, IconChevronUp, IconEraser, IconPlayerStopFilled, IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent, type PointerEvent } from "react";
import { errorMessage } from "../shared/backend";
import { terminalClient, type TerminalClient, type TerminalCommandResult } from "../shared/backend/clients";
import { clampTerminalHeight, cleanTerminalOutput, initialTerminalPrompt, isClearCommand, maxTerminalHeight, MIN_HEIGHT, promptAfterCommand, START_HEIGHT } from "./terminalText";
import "./terminal.css";

export interface TerminalPanelProps {
  repoPath: string;
  repoName: string;
  /** The preferred shell; read once, when the panel opens. */
  shellId: string | null;
  onClose: () => void;
  client?: TerminalClient;
}

interface Entry extends TerminalCommandResult {
  prompt: string;
  number: number;
  /** The user stopped it. */
  stopped: boolean;
}

type Status = "starting" | "ready" | "error";

const HEIGHT_STEP = 24;

function zoomOf(element: Element): number {
  const zoom = Number.parseFloat(getComputedStyle(element).getPropertyValue("zoom"));
  return Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
}

export default function TerminalPanel({ repoPath, repoName, shellId, onClose, client = terminalClient }: TerminalPanelProps) {
  const [openingShellId] = useState(shellId);
  const [sessionId, setSessionId] = useState<string | null>(null);
  const [status, setStatus] = useState<Status>("starting");
  const [error, setError] = useState<string | null>(null);
  const [prompt, setPrompt] = useState(() => initialTerminalPrompt(repoPath));
  const [entries, setEntries] = useState<Entry[]>([]);
  const [history, setHistory] = useState<string[]>([]);
  const [position, setPosition] = useState(-1);
  const [input, setInput] = useState("");
  const [running, setRunning] = useState(false);
  // A stop was asked for the running command; its answer is still to come.
  const [stopping, setStopping] = useState(false);
  const stopAsked = useRef(false);
  const [collapsed, setCollapsed] = useState(false);
  const [height, setHeight] = useState(() => clampTerminalHeight(START_HEIGHT));
  const [resizing, setResizing] = useState(false);
  const nextNumber = useRef(1);
  const receivedId = useRef<string | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const outputRef = useRef<HTMLDivElement>(null);
  const panelRef = useRef<HTMLElement>(null);
  const drag = useRef<{ pointerY: number; height: number; zoom: number } | null>(null);

  useEffect(() => {
    let open = true;
    client.start(repoPath, openingShellId).then(
      (info) => {
        if (!open) {
          client.close(info.sessionId).catch(() => undefined);
          return;
        }
        receivedId.current = info.sessionId;
        setSessionId(info.sessionId);
        setPrompt(info.prompt);
        setStatus("ready");
      },
      (failure: unknown) => {
        if (!open) return;
        setStatus("error");
        setError(errorMessage(failure));
      },
    );
    return () => {
      open = false;
      const id = receivedId.current;
      receivedId.current = null;
      if (id !== null) client.close(id).catch(() => undefined);
    };
  }, [client, repoPath, openingShellId]);

  const ready = status === "ready" && sessionId !== null && !running;
  // While a command runs the field stays focusable (read-only), so Ctrl+C reaches the panel.
  const typing = status === "ready" && sessionId !== null;
  useEffect(() => {
    if (ready) inputRef.current?.focus();
  }, [ready]);

  useEffect(() => {
    const output = outputRef.current;
    if (output) output.scrollTop = output.scrollHeight;
  }, [entries, error]);

  const append = (result: TerminalCommandResult, shownPrompt: string, stopped = false) =>
    setEntries((list) => [...list, { ...result, prompt: shownPrompt, number: nextNumber.current++, stopped }]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const command = input.trim();
    if (command === "" || running || sessionId === null || status !== "ready") return;
    setInput("");
    setPosition(-1);
    setHistory((list) => [...list, command]);
    const shownPrompt = prompt;
    if (isClearCommand(command)) {
      setEntries([]);
      setError(null);
      inputRef.current?.focus();
      return;
    }
    setRunning(true);
    setStopping(false);
    stopAsked.current = false;
    try {
      const result = await client.run(sessionId, command);
      if (result.cwd) setPrompt((current) => promptAfterCommand(current, result.cwd as string));
      append(result, shownPrompt, stopAsked.current && !result.succeeded);
    } catch (failure) {
      const message = errorMessage(failure);
      setSessionId(null);
      setStatus("error");
      setError(message);
      append({ command, output: message, cwd: null, exitCode: null, succeeded: false }, shownPrompt);
    } finally {
      setRunning(false);
      setStopping(false);
    }
  };

  /** Interrupts the running command, as Ctrl+C does in a terminal: its answer then comes back. */
  const stop = () => {
    if (!running || sessionId === null) return;
    setStopping(true);
    stopAsked.current = true;
    client.interrupt(sessionId).catch((failure: unknown) => {
      setStopping(false);
      setError(errorMessage(failure));
    });
  };

  const interruptByKey = (event: KeyboardEvent<HTMLElement>) => {
    if (!running || !event.ctrlKey || event.altKey || event.metaKey || event.key.toLowerCase() !== "c") return;
    // Ctrl+C over selected text copies it.
    if ((window.getSelection()?.toString() ?? "") !== "") return;
    event.preventDefault();
    stop();
  };

  const browseHistory = (event: KeyboardEvent<HTMLInputElement>) => {
    if (history.length === 0 || (event.key !== "ArrowUp" && event.key !== "ArrowDown")) return;
    event.preventDefault();
    if (event.key === "ArrowUp") {
      const next = position === -1 ? history.length - 1 : Math.max(0, position - 1);
      setPosition(next);
      setInput(history[next]);
    } else if (position !== -1) {
      const next = position + 1;
      if (next >= history.length) {
        setPosition(-1);
        setInput("");
      } else {
        setPosition(next);
        setInput(history[next]);
      }
    }
  };

  const startDrag = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || collapsed) return;
    event.preventDefault();
    drag.current = { pointerY: event.clientY, height, zoom: panelRef.current ? zoomOf(panelRef.current) : 1 };
    event.currentTarget.setPointerCapture?.(event.pointerId);
    setResizing(true);
  };
  const moveDrag = (event: PointerEvent<HTMLDivElement>) => {
    const start = drag.current;
    if (!start) return;
    setHeight(clampTerminalHeight(start.height + (start.pointerY - event.clientY) / start.zoom));
  };
  const endDrag = () => {
    drag.current = null;
    setResizing(false);
  };
  const resizeByKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const change: Record<string, (current: number) => number> = {
      ArrowUp: (current) => current + HEIGHT_STEP,
      ArrowDown: (current) => current - HEIGHT_STEP,
      Home: () => MIN_HEIGHT,
      End: () => maxTerminalHeight(),
    };
    const step = change[event.key];
    if (!step) return;
    event.preventDefault();
    setHeight((current) => clampTerminalHeight(step(current)));
  };

  const placeholder = status === "starting" ? "Conectando…" : stopping ? "Deteniendo…" : running ? "Ejecutando… (Ctrl+C para detener)" : undefined;
  return (
    <section
      ref={panelRef}
      className={`terminal-panel${collapsed ? " is-collapsed" : ""}${resizing ? " is-resizing" : ""}`}
      style={collapsed ? undefined : { height }}
      aria-label="Terminal"
      aria-busy={running}
      onKeyDown={interruptByKey}
    >
      {!collapsed && (
        <div
          className="terminal-resize"
          role="separator"
          aria-orientation="horizontal"
          tabIndex={0}
          aria-label="Redimensionar terminal"
          title="Arrastra para cambiar la altura del terminal"
          aria-valuemin={MIN_HEIGHT}
          aria-valuemax={maxTerminalHeight()}
          aria-valuenow={clampTerminalHeight(height)}
          onPointerDown={startDrag}
          onPointerMove={moveDrag}
          onPointerUp={endDrag}
          onPointerCancel={endDrag}
          onKeyDown={resizeByKey}
        />
      )}
      <header className="terminal-header">
        <h2 className="terminal-title" title={repoName}>
          Terminal
        </h2>
        <div className="terminal-actions">
          <button
            type="button"
            aria-label={collapsed ? "Expandir terminal" : "Contraer terminal"}
            title={collapsed ? "Expandir terminal" : "Contraer terminal"}
            onClick={() => setCollapsed((value) => !value)}
          >
            {collapsed ? <IconChevronUp size={15} aria-hidden="true" /> : <IconChevronDown size={15} aria-hidden="true" />}
          </button>
          <button type="button" aria-label="Limpiar terminal" title="Limpiar terminal" disabled={entries.length === 0} onClick={() => setEntries([])}>
            <IconEraser size={15} aria-hidden="true" />
          </button>
          <button
            type="button"
            aria-label="Cerrar terminal"
            title={running ? "Cerrar terminal (detiene el comando en curso)" : "Cerrar terminal"}
            onClick={onClose}
          >
            <IconX size={15} aria-hidden="true" />
          </button>
        </div>
      </header>
      {!collapsed && (
        <>
          <div className="terminal-output" ref={outputRef} role="log" aria-label="Salida del terminal">
            {status === "starting" && <p className="terminal-note">Iniciando sesión persistente…</p>}
            {error !== null && (
              <p className="terminal-error" role="alert">
                {error}
              </p>
            )}
            {entries.map((entry) => {
              const shown = cleanTerminalOutput(entry.output);
              return (
                <div className="terminal-entry" key={entry.number}>
                  <div className={`terminal-entry-line ${entry.succeeded ? "is-success" : "is-error"}`}>
                    <span className="terminal-prompt">{entry.prompt}</span> <span className="terminal-entry-command">{entry.command}</span>
                  </div>
                  {shown !== "" && <pre className="terminal-entry-output">{shown}</pre>}
                  {entry.stopped && <p className="terminal-entry-stopped">Comando detenido.</p>}
                </div>
              );
            })}
          </div>
          <form className="terminal-command-line" onSubmit={(event) => void submit(event)}>
            <label className="terminal-prompt" htmlFor="terminal-command-input">
              {prompt}
            </label>
            <input
              id="terminal-command-input"
              ref={inputRef}
              aria-label="Comando"
              placeholder={placeholder}
              autoComplete="off"
              autoCorrect="off"
              autoCapitalize="off"
              spellCheck={false}
              disabled={!typing}
              readOnly={running}
              value={input}
              onChange={(event) => {
                setInput(event.target.value);
                setPosition(-1);
              }}
              onKeyDown={browseHistory}
            />
            <button type="submit" className="terminal-submit" aria-label="Ejecutar comando" disabled={!ready || input.trim() === ""} />
            {running && (
              <button type="button" className="terminal-stop" title="Detener el comando en curso (Ctrl+C)" disabled={stopping} onClick={stop}>
                <IconPlayerStopFilled size={12} aria-hidden="true" />
                {stopping ? "Deteniendo…" : "Detener"}
              </button>
            )}
          </form>
        </>
      )}
    </section>
  );
}
