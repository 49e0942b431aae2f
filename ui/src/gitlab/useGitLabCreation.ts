// The state of the GitLab creation panel: the sign-in status and creation options read each
// time the panel becomes active, the form's values, the creation and the clone that may follow.

import { useEffect, useRef, useState, type FormEvent } from "react";
import { accountsClient, gitlabClient, type GitLabAccount, type GitLabCreationOptions, type GitLabProject } from "../shared/backend/clients";
import { cloneClient } from "../shared/backend/clients/clone";
import { failureText, useCreateThenClone, type CloneAction } from "../shared/creation";
import { canSubmit, creationRequest, INITIAL_VALUES, namespaceAfterRetry, preselectNamespace, proposePath, type GitLabFormContext, type GitLabFormValues } from "./gitlabForm";

export interface GitLabCreationHost {
  active: boolean;
  busy: boolean;
  onBusyChange(busy: boolean): void;
  onClone: CloneAction;
}

export { FOLDER_PICKER_TITLE } from "../shared/creation";

/** Fields whose typing clears the last creation failure. */
type TypedField = "name" | "path" | "description" | "defaultBranch" | "destination";

export function useGitLabCreation({ active, busy, onBusyChange, onClone }: GitLabCreationHost) {
  const [account, setAccount] = useState<GitLabAccount | null>(null);
  const [configured, setConfigured] = useState(false);
  const [canCreateProjects, setCanCreateProjects] = useState(false);
  const [checking, setChecking] = useState(true);
  const [statusError, setStatusError] = useState("");
  const [options, setOptions] = useState<GitLabCreationOptions | null>(null);
  const [optionsLoading, setOptionsLoading] = useState(false);
  const [optionsError, setOptionsError] = useState("");
  const [values, setValues] = useState<GitLabFormValues>(INITIAL_VALUES);
  const [avatarFailed, setAvatarFailed] = useState(false);
  const {
    creating,
    created: createdProject,
    warning,
    cloning,
    browsing,
    cloneError,
    setCloneError,
    create,
    retryClone: cloneAgain,
    browse,
  } = useCreateThenClone<GitLabProject>({
    onClone,
    onBusyChange,
    cloneSource: (project) => ({ url: project.httpUrlToRepo, name: project.name }),
    onFolder: (folder) => setValues((was) => ({ ...was, destination: folder })),
  });
  const [createError, setCreateError] = useState("");
  // Each activation gets a number; answers of an older one (or of an inactive panel) are dropped.
  const activation = useRef(0);

  useEffect(() => {
    const run = ++activation.current;
    if (!active) return;
    let live = true;
    const current = () => live && run === activation.current;
    setChecking(true);
    setStatusError("");
    setOptionsError("");
    setOptions(null);
    setOptionsLoading(false);
    Promise.all([accountsClient.gitlab.status(), cloneClient.desktopFolder()]).then(
      ([status, desktop]) => {
        if (!current()) return;
        setAccount(status.account);
        setConfigured(status.configured);
        setCanCreateProjects(status.canCreateProjects);
        setValues((was) => ({ ...was, destination: desktop }));
        setAvatarFailed(false);
        setChecking(false);
        const username = status.account?.username;
        if (username === undefined) return;
        setOptionsLoading(true);
        gitlabClient
          .creationOptions()
          .then(
            (loaded) => {
              if (!current()) return;
              setOptions(loaded);
              setValues((was) => ({ ...was, namespace: preselectNamespace(was.namespace, loaded.namespaces, username) }));
            },
            (error: unknown) => current() && setOptionsError(failureText(error)),
          )
          .finally(() => current() && setOptionsLoading(false));
      },
      (error: unknown) => {
        if (!current()) return;
        setStatusError(failureText(error));
        setChecking(false);
      },
    );
    return () => {
      live = false;
    };
  }, [active]);

  const context: GitLabFormContext = { hasAccount: account !== null, canCreateProjects, options, optionsLoading, optionsError, busy, creating };
  const submittable = canSubmit(values, context);

  const set = <K extends keyof GitLabFormValues>(key: K, value: GitLabFormValues[K]) => setValues((was) => ({ ...was, [key]: value }));
  const type = (field: TypedField, value: string) => {
    setCreateError("");
    if (field === "destination") setCloneError("");
    setValues((was) => {
      if (field === "name") return { ...was, name: value, path: was.pathEdited ? was.path : proposePath(value) };
      if (field === "path") return { ...was, path: value, pathEdited: true };
      return { ...was, [field]: value };
    });
  };

  const retryOptions = () => {
    const run = activation.current;
    const current = () => run === activation.current;
    setOptionsLoading(true);
    setOptionsError("");
    gitlabClient
      .creationOptions()
      .then(
        (loaded) => {
          if (!current()) return;
          setOptions(loaded);
          setValues((was) => ({ ...was, namespace: namespaceAfterRetry(was.namespace, loaded.namespaces) }));
        },
        (error: unknown) => current() && setOptionsError(failureText(error)),
      )
      .finally(() => current() && setOptionsLoading(false));
  };

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    setCreateError("");
    if (!submittable) return;
    const sent = values;
    await create(
      async () => {
        const result = await gitlabClient.createProject(creationRequest(sent));
        return { created: result.project, initializationWarning: result.initializationWarning };
      },
      sent.openAfterCreate,
      sent.destination,
      setCreateError,
    );
  };

  const retryClone = () => cloneAgain(values.destination, busy);

  return {
    account,
    configured,
    canCreateProjects,
    checking,
    statusError,
    options,
    optionsLoading,
    optionsError,
    values,
    avatarFailed,
    creating,
    cloning,
    createdProject,
    warning,
    browsing,
    createError,
    cloneError,
    submittable,
    set,
    type,
    setAvatarFailed,
    retryOptions,
    submit,
    retryClone,
    browse,
  };
}

export type GitLabCreation = ReturnType<typeof useGitLabCreation>;
