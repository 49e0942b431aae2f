// One client per area: each calls its commands, reads the answers once and
// hands the screens models. Screens reach the backend only through these.

export { localDataClient } from "./localData";
export { readNames } from "./lists";
export { repositoryClient } from "./repository";
export { readStashes, stashClient, type StashEntry } from "./stashes";
