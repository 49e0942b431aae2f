// The state of the GitHub creation panel: the sign-in check and the option
// catalogues each time the panel becomes active, the fields, the creation and
// the clone that may follow it.

import { useCallback, useEffect, useRef, useState } from "react";
import { accountsClient, type GitHubAccount } from "../shared/backend/clients/accounts";
import { cloneClient } from "../shared/backend/clients/clone";
import { githubClient, type GitHubCreationOptions, type GitHubRepository, type NewGitHubRepository } from "../shared/backend/clients/github";
import { openDialog } from "../shared/bridge";
import { failureText, FOLDER_PICKER_TITLE } from "../shared/creation";
import { canSubmitCreation, type OptionsState } from "./creationRules";

export interface CreationServices {
  status: () => Promise<GitHubAccount | null>;
  creationOptions: () => Promise<GitHubCreationOptions>;
  createRepository: (request: NewGitHubRepository) => Promise<GitHubRepository>;
  desktopFolder: () => Promise<string>;
  chooseFolder: () => Promise<string | null>;
}

export const DEFAULT_CREATION_SERVICES: CreationServices = {
  status: () => accountsClient.github.status(),
  creationOptions: () => githubClient.creationOptions(),
  createRepository: (request) => githubClient.createRepository(request),
  desktopFolder: () => cloneClient.desktopFolder(),
  chooseFolder: async () => {
    const chosen = await openDialog({ directory: true, multiple: false, title: FOLDER_PICKER_TITLE });
    return typeof chosen === "string" ? chosen : null;
  },
};

/** The window's clone action: clones with Git's own credentials and opens the copy in a tab; rejects with the failure's text. */
export type GitHubClone = (url: string, destination: string, name: string, options: { shallow: boolean; sparse: boolean }) => Promise<void>;

export interface CreationHost {
  active: boolean;
  busy: boolean;
  onBusyChange: (busy: boolean) => void;
  onClone: GitHubClone;
  services: CreationServices;
}

export interface CreatedRepository {
  repository: GitHubRepository;
  /** "Crear y abrir en Tarnwick" was chosen at submission. */
  openAfter: boolean;
}

export function useGitHubCreation(host: CreationHost) {
  const { active } = host;
  const hostRef = useRef(host);
  hostRef.current = host;
  const [account, setAccount] = useState<GitHubAccount | null>(null);
  const [checking, setChecking] = useState(false);
  const [checkError, setCheckError] = useState<string | null>(null);
  const [options, setOptions] = useState<GitHubCreationOptions | null>(null);
  const [optionsState, setOptionsState] = useState<OptionsState>("missing");
  const [optionsError, setOptionsError] = useState<string | null>(null);
  const [optionsLoad, setOptionsLoad] = useState(0);
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [isPrivate, setPrivate] = useState(true);
  const [readme, setReadme] = useState(true);
  const [gitignore, setGitignore] = useState("");
  const [license, setLicense] = useState("");
  const [openAfter, setOpenAfter] = useState(false);
  const [destination, setDestination] = useState("");
  const [browsing, setBrowsing] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [cloning, setCloning] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const [cloneError, setCloneError] = useState<string | null>(null);
  const [created, setCreated] = useState<CreatedRepository | null>(null);
  const [avatarFailed, setAvatarFailed] = useState(false);

  // Each activation checks the sign-in and takes the Desktop again; results after leaving are dropped.
  useEffect(() => {
    if (!active) return;
    let wanted = true;
    setCheckError(null);
    setOptions(null);
    setOptionsError(null);
    setOptionsState("missing");
    setChecking(true);
    const { services } = hostRef.current;
    Promise.all([services.status(), services.desktopFolder()]).then(
      ([found, desktop]) => {
        if (!wanted) return;
        setAccount(found);
        setDestination(desktop);
        setChecking(false);
        if (found !== null) setOptionsLoad((count) => count + 1);
      },
      (failure: unknown) => {
        if (!wanted) return;
        setCheckError(failureText(failure));
        setChecking(false);
      },
    );
    return () => {
      wanted = false;
    };
  }, [active]);

  useEffect(() => {
    if (!active || optionsLoad === 0) return;
    let wanted = true;
    setOptionsState("loading");
    setOptionsError(null);
    hostRef.current.services.creationOptions().then(
      (loaded) => {
        if (!wanted) return;
        setOptions(loaded);
        setOptionsState("loaded");
      },
      (failure: unknown) => {
        if (!wanted) return;
        setOptionsError(failureText(failure));
        setOptionsState("failed");
      },
    );
    return () => {
      wanted = false;
    };
  }, [active, optionsLoad]);

  const running = submitting || cloning || host.busy;
  const canSubmit = canSubmitCreation({
    connected: account !== null,
    options: optionsState,
    gitignoreTemplate: gitignore,
    licenseTemplate: license,
    name,
    description,
    openAfter,
    destination,
    running,
  });

  const cloneCreated = useCallback(async (repository: GitHubRepository, folder: string) => {
    setCloning(true);
    hostRef.current.onBusyChange(true);
    try {
      await hostRef.current.onClone(repository.cloneUrl, folder.trim(), repository.name, { shallow: false, sparse: false });
      setCloneError(null);
    } catch (failure) {
      setCloneError(failureText(failure));
    } finally {
      setCloning(false);
      hostRef.current.onBusyChange(false);
    }
  }, []);

  const submit = useCallback(async () => {
    if (!canSubmit) return;
    const request: NewGitHubRepository = {
      name: name.trim(),
      description: description.trim(),
      isPrivate,
      initializeReadme: readme,
      gitignoreTemplate: gitignore === "" ? null : gitignore,
      licenseTemplate: license === "" ? null : license,
    };
    const cloneAfter = openAfter;
    const folder = destination;
    setCreateError(null);
    setSubmitting(true);
    hostRef.current.onBusyChange(true);
    let repository: GitHubRepository;
    try {
      repository = await hostRef.current.services.createRepository(request);
    } catch (failure) {
      setCreateError(failureText(failure));
      return;
    } finally {
      setSubmitting(false);
      hostRef.current.onBusyChange(false);
    }
    setCreated({ repository, openAfter: cloneAfter });
    if (cloneAfter) await cloneCreated(repository, folder);
  }, [canSubmit, name, description, isPrivate, readme, gitignore, license, openAfter, destination, cloneCreated]);

  const browse = useCallback(async () => {
    setBrowsing(true);
    try {
      const chosen = await hostRef.current.services.chooseFolder();
      if (chosen) setDestination(chosen);
    } catch {
      // A picker that cannot open leaves the typed folder as it is.
    } finally {
      setBrowsing(false);
    }
  }, []);

  return {
    account,
    checking,
    checkError,
    options,
    optionsState,
    optionsError,
    reloadOptions: () => setOptionsLoad((count) => count + 1),
    fields: { name, setName, description, setDescription, isPrivate, setPrivate, readme, setReadme, gitignore, setGitignore, license, setLicense, openAfter, setOpenAfter, destination, setDestination },
    browsing,
    browse,
    submitting,
    cloning,
    running,
    canSubmit,
    createError,
    cloneError,
    created,
    avatarFailed,
    setAvatarFailed,
    submit,
    retryClone: () => (created ? cloneCreated(created.repository, destination) : Promise.resolve()),
  };
}

export type GitHubCreation = ReturnType<typeof useGitHubCreation>;
