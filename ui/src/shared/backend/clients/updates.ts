// The self-updater: the check for a newer release, its download and installation with
// progress events, releasing an offer, and the restart into the installed version.

import { listen, unlisten } from "../../bridge";
import { BackendGateway } from "../gateway";
import { countOrNull, field, recordOf, textOf, textOrNull } from "./read";

/** A newer release the updater offers, held by the backend under `rid` until closed. */
export interface UpdateOffer {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
  rawJson: string;
}

export type UpdateProgressEvent =
  | { event: "Started"; contentLength: number | null }
  | { event: "Progress"; chunkLength: number }
  | { event: "Finished" };

export const UPDATE_PROGRESS_EVENT = "tarnwick://update-progress";

/** Null when no newer release exists. */
export function readUpdateOffer(value: unknown): UpdateOffer | null {
  if (value === null || value === undefined) return null;
  const record = recordOf(value);
  const rid = countOrNull(record.rid);
  const version = textOf(record.version);
  if (rid === null || version === "") throw new Error("El actualizador devolvió una respuesta no válida.");
  return {
    rid,
    currentVersion: field(record, "currentVersion", "string"),
    version,
    date: textOrNull(record.date),
    body: field(record, "body", "string"),
    rawJson: field(record, "rawJson", "string"),
  };
}

/** One progress event of the given offer; null for other offers and for events this version does not know. */
export function readUpdateProgress(payload: unknown, rid: number): UpdateProgressEvent | null {
  const record = recordOf(payload);
  if (record.rid !== rid) return null;
  const data = recordOf(record.data);
  switch (record.event) {
    case "Started":
      return { event: "Started", contentLength: countOrNull(data.contentLength) };
    case "Progress":
      return { event: "Progress", chunkLength: field(data, "chunkLength", "number") };
    case "Finished":
      return { event: "Finished" };
    default:
      return null;
  }
}

export interface UpdatesClient {
  check(timeoutMs: number): Promise<UpdateOffer | null>;
  downloadAndInstall(rid: number, onEvent: (event: UpdateProgressEvent) => void): Promise<void>;
  close(rid: number): Promise<void>;
  restart(): Promise<void>;
}

export const updatesClient: UpdatesClient = {
  check: async (timeoutMs) => readUpdateOffer(await BackendGateway.checkForUpdate(timeoutMs)),
  downloadAndInstall: async (rid, onEvent) => {
    const id = await listen(UPDATE_PROGRESS_EVENT, (payload) => {
      const event = readUpdateProgress(payload, rid);
      if (event) onEvent(event);
    });
    try {
      await BackendGateway.downloadAndInstallUpdate(rid);
    } finally {
      void unlisten(UPDATE_PROGRESS_EVENT, id).catch(() => undefined);
    }
  },
  close: async (rid) => {
    await BackendGateway.closeUpdate(rid);
  },
  restart: async () => {
    await BackendGateway.restartAfterUpdate();
  },
};
