// Creating, deleting and pushing tags, with their confirmation, progress and
// result notices. The sidebar rows, the tag dialog and the Tags view run
// them and share one action-in-progress key per repository, so a running
// action disables the tag buttons of every place that shows them.

import { errorMessage } from "../shared/backend";
import { tagClient, type GitTag, type TagTarget } from "../shared/backend/clients/tags";
import { useConfirmAction } from "../shared/confirm";
import { createRunningKeys } from "../shared/runningKeys";
import { failureOptions, type ShowMessage, type ShowProgress } from "../shared/notify";
import { creationProgressDetail, creationSuccess } from "./tagRules";

const running = createRunningKeys();

export interface TagActionsHost {
  repoPath: string;
  showProgress: ShowProgress;
  /** Reads the tag list again (and nothing else). */
  reloadTags: () => Promise<unknown>;
  /**
   * The window's tag push, which shares the one running synchronisation with fetch, pull and
   * push and reports its own outcome; without it the push runs here.
   */
  pushTag?: (tag: { name: string; shortHash: string }, remote: string, report?: ShowMessage) => Promise<void>;
  /** Where the window's tag push tells its outcome; the window's notices without it. */
  showMessage?: ShowMessage;
  /** The window's synchronisation marker ("push-tag:NAME:REMOTE" while its tag push runs). */
  pushMarker?: string | null;
}

export interface TagRequest {
  name: string;
  message: string;
  target: TagTarget;
  annotated: boolean;
}

export interface TagActions {
  /** "create-tag", "delete-tag:NAME", "push-tag:NAME:REMOTE", or null. */
  actionKey: string | null;
  /** Answers whether the tag was created. */
  create: (request: TagRequest) => Promise<boolean>;
  remove: (tag: GitTag) => Promise<void>;
  push: (tag: GitTag, remote: string) => Promise<void>;
}

export const pushKey = (tag: string, remote: string) => `push-tag:${tag}:${remote}`;

export function useTagActions({ repoPath, showProgress, showMessage, reloadTags, pushTag, pushMarker }: TagActionsHost): TagActions {
  const confirm = useConfirmAction();
  const localKey = running.useKey(repoPath);
  const actionKey = localKey ?? (pushMarker?.startsWith("push-tag:") ? pushMarker : null);

  const run = async (key: string, work: () => Promise<void>): Promise<boolean> => {
    if (running.has(repoPath)) return false;
    running.set(repoPath, key);
    try {
      await work();
      return true;
    } finally {
      running.set(repoPath, null);
    }
  };

  const create = async ({ name, message, target, annotated }: TagRequest) => {
    if (name.trim() === "" || (annotated && message.trim() === "")) return false;
    let created = false;
    await run("create-tag", async () => {
      const progress = showProgress("Creando etiqueta…", creationProgressDetail(target, name));
      try {
        // The name goes as typed: the backend refuses surrounding blanks instead of trimming.
        await tagClient.create(repoPath, name, message, target.commitHash, annotated);
        created = true;
        await reloadTags().catch(() => undefined);
        progress.success(creationSuccess(target, name), undefined, { record: true });
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
    return created;
  };

  const remove = async (tag: GitTag) => {
    if (running.has(repoPath)) return;
    const accepted = await confirm({
      title: "Eliminar etiqueta local",
      description: `Se eliminará la etiqueta local «${tag.name}».`,
      consequence: "El commit asociado no se eliminará.",
      confirmLabel: "Eliminar etiqueta",
      intent: "danger",
      preference: "destructive",
    });
    if (!accepted) return;
    await run(`delete-tag:${tag.name}`, async () => {
      const progress = showProgress("Eliminando etiqueta…", `Quitando «${tag.name}».`);
      try {
        await tagClient.remove(repoPath, tag.name);
        await reloadTags().catch(() => undefined);
        progress.success(`Etiqueta «${tag.name}» eliminada.`);
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
  };

  // No confirmation and no reload: a pushed tag changes nothing local.
  const push = async (tag: GitTag, remote: string) => {
    if (pushTag) {
      if (actionKey === null) await pushTag(tag, remote, showMessage);
      return;
    }
    await run(pushKey(tag.name, remote), async () => {
      const progress = showProgress("Subiendo tag…", `Publicando «${tag.name}» en ${remote}.`);
      try {
        await tagClient.push(repoPath, remote, tag.name);
        progress.success(`Tag «${tag.name}» subido a ${remote} · commit ${tag.shortHash}.`);
      } catch (error) {
        progress.error(errorMessage(error), undefined, failureOptions(error));
      }
    });
  };

  return { actionKey, create, remove, push };
}
