// The state and actions of one connection panel: the status load, the
// browser sign-in, its cancel, the disconnect and the retry of the last action.

import { useCallback, useEffect, useRef, useState } from "react";
import type { OpenExternalLink } from "../shared/links";
import { initialPanelState, type PanelPatch, type PanelState } from "./panelState";
import type { ProviderSpec } from "./providers";
import { panelFailure, realClock, runSignIn, type FlowClock } from "./signInFlow";

export interface ConnectionPanelOptions {
  /** The frame's allow-listed opener; the authorisation page goes through it. */
  openExternalLink?: OpenExternalLink;
  /** A fresh flow id for every connect. */
  newFlowId?: () => string;
  clock?: FlowClock;
}

export interface ConnectionPanelControls<Account> {
  state: PanelState<Account>;
  connect(): void;
  cancel(): void;
  disconnect(): void;
  /** Repeats the last action: a status load, a connect or a disconnect. */
  retry(): void;
  /** Opens the pending flow's authorisation page again. */
  openPage(): void;
}

const randomFlowId = () => crypto.randomUUID();
const ignore = () => undefined;

export function useConnectionPanel<Account>(
  spec: ProviderSpec<Account>,
  { openExternalLink, newFlowId = randomFlowId, clock = realClock }: ConnectionPanelOptions = {},
): ConnectionPanelControls<Account> {
  const [state, setState] = useState<PanelState<Account>>(initialPanelState);
  const [reloads, setReloads] = useState(0);
  // Read by running loops, so it lives outside the rendered state.
  const currentFlow = useRef<string | null>(null);
  const patch = useCallback((change: PanelPatch<Account>) => setState((previous) => ({ ...previous, ...change })), []);

  useEffect(() => {
    let live = true;
    patch({ lastAction: "status", checking: true, error: null });
    void spec.loadStatus().then((change) => {
      if (live) patch({ ...change, checking: false });
    });
    return () => {
      live = false;
      const flowId = currentFlow.current;
      if (flowId !== null) {
        currentFlow.current = null;
        patch({ pending: null, busy: false });
        spec.commands.cancel(flowId).catch(ignore);
      }
    };
  }, [spec, reloads, patch]);

  const connect = useCallback(() => {
    const flowId = newFlowId();
    currentFlow.current = flowId;
    patch({ lastAction: "connect", busy: true, pending: null, error: null, notice: null });
    void runSignIn(
      spec.commands,
      flowId,
      spec.expiryMessage,
      {
        isCurrent: (id) => currentFlow.current === id,
        started: (begin) => {
          patch({ pending: begin });
          void openExternalLink?.(begin.verificationUri, spec.openerLabel);
        },
        authenticated: (result) => {
          patch({ ...spec.connected(result), pending: null });
          spec.changed?.();
        },
        failed: (failure) => patch({ pending: null, error: failure }),
        finished: () => {
          currentFlow.current = null;
          patch({ busy: false });
        },
      },
      clock,
    );
  }, [spec, newFlowId, clock, openExternalLink, patch]);

  const cancel = useCallback(() => {
    const flowId = currentFlow.current;
    currentFlow.current = null;
    patch({ pending: null, busy: false, error: null });
    if (flowId !== null) spec.commands.cancel(flowId).catch(ignore);
  }, [spec, patch]);

  const disconnect = useCallback(() => {
    patch({ lastAction: "disconnect", busy: true, error: null, notice: null });
    spec.commands.disconnect().then(
      () => {
        patch({ ...spec.disconnected(), notice: spec.disconnectNotice, busy: false });
        spec.changed?.();
      },
      (error: unknown) => patch({ error: panelFailure(error), busy: false }),
    );
  }, [spec, patch]);

  const retry = useCallback(() => {
    if (state.lastAction === "connect") connect();
    else if (state.lastAction === "disconnect") disconnect();
    else setReloads((count) => count + 1);
  }, [state.lastAction, connect, disconnect]);

  const pageAddress = state.pending?.verificationUri ?? null;
  const openPage = useCallback(() => {
    if (pageAddress !== null) void openExternalLink?.(pageAddress, spec.openerLabel);
  }, [pageAddress, openExternalLink, spec]);

  return { state, connect, cancel, disconnect, retry, openPage };
}
