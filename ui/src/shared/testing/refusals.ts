// Refusals of Git's as the backend answers them: its sentence, with what Git wrote (git 2.39.5,
// LC_ALL=C.UTF-8) as the detail, as `tarnwick-invoke` prints them.
import { BackendError, type ErrorKind, type FailureFacts } from "../backend/errors";

/** A failure of Git's told by the backend's `sentence`, `told` being Git's (or a hook's) words. */
export const gitRefusal = (sentence: string, kind: ErrorKind, told: string, facts: FailureFacts = {}) =>
  new BackendError(sentence, kind, true, { ...facts, detail: told });

/** `pull_repository` with commits on both sides of "main" and "origin/main". */
export const DIVERGED_TEXT = "From /tmp/cap/up\n   733c4a5..e49b7b8  main       -> origin/main\nfatal: Not possible to fast-forward, aborting.";
export const DIVERGED_SENTENCE =
  "«main» y «origin/main» tienen commits propios, y Pull solo avanza la rama cuando no han divergido. Para integrarlas: en la lista de ramas, abre el menú de «origin/main», elige «Crear rama desde este punto» y crea la rama con «Nueva rama»; después cambia de nuevo a «main» y pulsa «Merge» en la barra de comandos para fusionar en ella la rama nueva.";
export const divergedPull = () => gitRefusal(DIVERGED_SENTENCE, "diverged", DIVERGED_TEXT);
