// Announces each newly found version once per page life with a toast that opens the
// settings page on its updates section.

import { useEffect, useRef } from "react";
import type { ShowMessage } from "../shared/notify";
import type { AppUpdater } from "./useAppUpdater";

export function useUpdateToast(updater: AppUpdater, showMessage: ShowMessage, openUpdates: () => void): void {
  const announced = useRef(new Set<string>());
  const open = useRef(openUpdates);
  open.current = openUpdates;
  const { supported, availableVersion, channel } = updater;
  useEffect(() => {
    if (!supported || availableVersion === null || announced.current.has(availableVersion)) return;
    announced.current.add(availableVersion);
    showMessage(
      `Tarnwick ${availableVersion} está lista`,
      "info",
      `Hay una actualización del canal ${channel === "beta" ? "Beta" : "LTS"}.`,
      { label: "Ver actualización", run: () => open.current() },
    );
  }, [availableVersion, channel, showMessage, supported]);
}
