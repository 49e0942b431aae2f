// The clone that may follow the creation of a remote repository, and the folder picker of
// its destination: shared by the provider panels that clone right after creating.

import { useState } from "react";
import type { CloneOptions } from "../backend/types";
import { openDialog } from "../bridge";
import { failureText } from "./failureText";

export const FOLDER_PICKER_TITLE = "Elige dónde guardar la copia local";
const NO_SHALLOW_CLONE: CloneOptions = { shallow: false, sparse: false };

/** The window's clone action; rejects with the failure's text. */
export type CloneAction = (url: string, destination: string, name: string, options: CloneOptions) => Promise<void>;

export function useCreatedClone(onClone: CloneAction, onFolder: (folder: string) => void) {
  const [cloning, setCloning] = useState(false);
  const [browsing, setBrowsing] = useState(false);
  const [cloneError, setCloneError] = useState("");

  /** A whole clone of the created repository into the destination; a failure is kept to show. */
  const clone = async (url: string, name: string, destination: string) => {
    setCloning(true);
    setCloneError("");
    try {
      await onClone(url, destination.trim(), name, NO_SHALLOW_CLONE);
    } catch (failure) {
      setCloneError(failureText(failure));
    } finally {
      setCloning(false);
    }
  };

  const browse = async () => {
    setBrowsing(true);
    setCloneError("");
    try {
      const folder = await openDialog({ directory: true, multiple: false, title: FOLDER_PICKER_TITLE });
      if (typeof folder === "string" && folder !== "") onFolder(folder);
    } catch (failure) {
      setCloneError(failureText(failure));
    } finally {
      setBrowsing(false);
    }
  };

  return { cloning, browsing, cloneError, setCloneError, clone, browse };
}
