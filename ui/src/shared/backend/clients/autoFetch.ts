// The background fetch of the open repository: a fetch of every remote, quiet on screen; the
// caller reads again what it changed.

import { BackendGateway } from "../gateway";

export const autoFetchClient = {
  /** Fetches every remote of the repository; rejects with Git's message. */
  fetch: async (root: string): Promise<void> => void (await BackendGateway.fetchRepository(root)),
};
