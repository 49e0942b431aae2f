import { cleanup } from "@testing-library/react";
import { afterEach, beforeEach } from "vitest";
import type { EventHandler, JsonArgs, ShellBridge } from "../bridge";

export interface RecordedCall {
  cmd: string;
  args: JsonArgs | undefined;
}

export type Responder = (cmd: string, args: JsonArgs | undefined) => Promise<unknown>;

export interface FakeShell {
  /** Every invoke, in call order, with the exact arguments object. */
  readonly calls: RecordedCall[];
  readonly bridge: ShellBridge;
  /** Replaces how the fake answers from now on. */
  respondWith(responder: Responder): void;
  /** Delivers an event to the handlers listening to it. */
  emit(event: string, payload: unknown): void;
}

/**
 * Puts a stand-in for the desktop shell's page bridge on `window`, as the
 * shell does before any page script runs. Remove it with `removeFakeShell`.
 */
export function installFakeShell(
  options: { windowLabel?: string; respond?: Responder } = {},
): FakeShell {
  const calls: RecordedCall[] = [];
  let responder: Responder = options.respond ?? (() => Promise.resolve(null));
  const listeners = new Map<number, { event: string; handler: EventHandler }>();
  let nextListenerId = 1;

  const bridge: ShellBridge = {
    windowLabel: options.windowLabel ?? "main",
    invoke(cmd, args) {
      calls.push({ cmd, args });
      return responder(cmd, args);
    },
    listen(event, handler) {
      const id = nextListenerId++;
      listeners.set(id, { event, handler });
      return Promise.resolve(id);
    },
    unlisten(_event, id) {
      listeners.delete(id);
      return Promise.resolve();
    },
  };
  window.__TARNWICK__ = bridge;

  return {
    calls,
    bridge,
    respondWith(next) {
      responder = next;
    },
    emit(event, payload) {
      for (const listener of listeners.values()) {
        if (listener.event === event) {
          listener.handler(payload);
        }
      }
    },
  };
}

export function removeFakeShell(): void {
  delete window.__TARNWICK__;
}

/** A promise with its settling functions, for answers a test releases by hand. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * For a test file whose tests each need a fresh fake shell: installs one before every test and,
 * after it, unmounts what the test rendered and removes the shell. The returned shell stands for
 * the current test's.
 */
export function fakeShellForEachTest(options: { windowLabel?: string; respond?: Responder } = {}): FakeShell {
  let current: FakeShell | null = null;
  beforeEach(() => {
    current = installFakeShell(options);
  });
  afterEach(() => {
    cleanup();
    removeFakeShell();
    current = null;
  });
  const active = (): FakeShell => {
    if (!current) throw new Error("The fake shell exists only while a test runs.");
    return current;
  };
  return {
    get calls() {
      return active().calls;
    },
    get bridge() {
      return active().bridge;
    },
    respondWith: (responder) => active().respondWith(responder),
    emit: (event, payload) => active().emit(event, payload),
  };
}
