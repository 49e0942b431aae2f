// Making repositories: a new local repository from the creation form.

import { BackendGateway } from "../gateway";
import type { InitRepositoryOptions } from "../types";

export const repositoriesClient = {
  /** Creates the repository in `destination`; answers its root folder. */
  init: async (destination: string, options: InitRepositoryOptions): Promise<string> =>
    String(await BackendGateway.initRepository(destination, options)),
};
