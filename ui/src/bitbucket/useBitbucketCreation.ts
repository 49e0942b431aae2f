// The state of the Bitbucket creation panel: the account, workspaces and repositories read each
// time the panel becomes active, the form's values, the creation and the clone that may follow.

import { useEffect, useRef, useState, type FormEvent } from "react";
import {
  accountsClient,
  bitbucketClient,
  type BitbucketAccount,
  type BitbucketRepository,
  type BitbucketWorkspace,
} from "../shared/backend/clients";
import { cloneClient } from "../shared/backend/clients/clone";
import { failureText, useCreateThenClone, type CloneAction } from "../shared/creation";
import { canSubmit, creationRequest, INITIAL_VALUES, preselectProject, preselectWorkspace, projectOptions, type BitbucketFormValues } from "./bitbucketForm";

export interface BitbucketCreationHost {
  active: boolean;
  busy: boolean;
  onBusyChange(busy: boolean): void;
  onClone: CloneAction;
  /** The calendar year written into a licence; the local clock's by default. */
  currentYear?(): number;
}

export { FOLDER_PICKER_TITLE } from "../shared/creation";
const thisYear = () => new Date().getFullYear();

export function useBitbucketCreation({ active, busy, onBusyChange, onClone, currentYear = thisYear }: BitbucketCreationHost) {
  const [account, setAccount] = useState<BitbucketAccount | null>(null);
  const [workspaces, setWorkspaces] = useState<BitbucketWorkspace[]>([]);
  const [repositories, setRepositories] = useState<BitbucketRepository[]>([]);
  const [loading, setLoading] = useState(false);
  const [loaded, setLoaded] = useState(false);
  const [values, setValues] = useState<BitbucketFormValues>(INITIAL_VALUES);
  const [avatarFailed, setAvatarFailed] = useState(false);
  const {
    creating,
    created: createdRepository,
    warning,
    cloning,
    browsing,
    cloneError,
    setCloneError,
    create,
    retryClone: cloneAgain,
    browse,
  } = useCreateThenClone<BitbucketRepository>({
    onClone,
    onBusyChange,
    cloneSource: (repository) => ({ url: repository.cloneUrl, name: repository.name }),
    onFolder: (folder) => set("destination", folder),
  });
  const [error, setError] = useState("");
  const activation = useRef(0);

  useEffect(() => {
    const run = ++activation.current;
    if (!active) return;
    let live = true;
    const current = () => live && run === activation.current;
    setLoading(true);
    setLoaded(false);
    setError("");
    const finish = () => {
      if (!current()) return;
      setLoading(false);
      setLoaded(true);
    };
    const read = async () => {
      let status;
      let desktop: string;
      try {
        [status, desktop] = await Promise.all([accountsClient.bitbucket.status(), cloneClient.desktopFolder()]);
      } catch (failure) {
        if (current()) setError(failureText(failure));
        return;
      }
      if (!current()) return;
      setAccount(status.account);
      setAvatarFailed(false);
      setValues((was) => ({ ...was, destination: desktop }));
      if (status.error !== null || status.account === null) {
        setWorkspaces([]);
        setRepositories([]);
        setValues((was) => ({ ...was, project: "" }));
        if (status.error !== null) setError(status.error);
        return;
      }
      // A repository listing that fails only costs the project suggestions.
      const [listed, seen] = await Promise.all([
        bitbucketClient.listWorkspaces().then(
          (list) => ({ list, failure: null }),
          (failure: unknown) => ({ list: null, failure }),
        ),
        bitbucketClient.listRepositories().catch(() => [] as BitbucketRepository[]),
      ]);
      if (!current()) return;
      if (listed.list === null) {
        setError(failureText(listed.failure));
        return;
      }
      const list = listed.list;
      setWorkspaces(list);
      setRepositories(seen);
      setValues((was) => {
        const workspace = preselectWorkspace(was.workspace, list);
        return { ...was, workspace, project: preselectProject(was.project, projectOptions(seen, workspace)) };
      });
    };
    void read().finally(finish);
    return () => {
      live = false;
    };
  }, [active]);

  const projects = projectOptions(repositories, values.workspace);

  const submittable = canSubmit(values, { hasAccount: account !== null, busy, creating, browsing });

  const set = <K extends keyof BitbucketFormValues>(key: K, value: BitbucketFormValues[K]) => setValues((was) => ({ ...was, [key]: value }));
  /** Typing or choosing in the slug, description, workspace or project clears the last failure. */
  const edit = <K extends "name" | "description" | "workspace" | "project">(key: K, value: string) => {
    setError("");
    // A newly chosen workspace starts on its first project.
    setValues((was) =>
      key === "workspace" ? { ...was, workspace: value, project: preselectProject("", projectOptions(repositories, value)) } : { ...was, [key]: value },
    );
  };
  const typeDestination = (value: string) => {
    setCloneError("");
    set("destination", value);
  };

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    setError("");
    setCloneError("");
    if (!submittable || account === null) return;
    const sent = values;
    await create(
      async () => {
        const result = await bitbucketClient.createRepository(creationRequest(sent, account, currentYear()));
        return { created: result.repository, initializationWarning: result.initializationWarning };
      },
      sent.openAfterCreate,
      sent.destination,
      setError,
    );
  };

  const retryClone = () => cloneAgain(values.destination, busy);

  return {
    account,
    workspaces,
    projects,
    loading,
    loaded,
    values,
    avatarFailed,
    creating,
    cloning,
    createdRepository,
    warning,
    browsing,
    error,
    cloneError,
    submittable,
    set,
    edit,
    typeDestination,
    setAvatarFailed,
    submit,
    retryClone,
    browse,
  };
}

export type BitbucketCreation = ReturnType<typeof useBitbucketCreation>;
