// The checks of the new-repository form and the folder it will create.

export const NAME_REQUIRED = "Escribe un nombre para el repositorio.";
export const NAME_INVALID =
  'Evita / \\: * ? " < > | y no termines con punto o espacio.';
export const LOCATION_REQUIRED = "Elige una carpeta para guardar el repositorio.";

const FORBIDDEN_NAME_CHARACTERS = /[<>:"/\\|?*\u0000-\u001f]/;

/** The name's error, or null when it is usable as a folder name. */
export function repositoryNameError(name: string): string | null {
  const trimmed = name.trim();
  if (trimmed === "") {
    return NAME_REQUIRED;
  }
  if (
    trimmed === "." ||
    trimmed === ".." ||
    FORBIDDEN_NAME_CHARACTERS.test(trimmed) ||
    trimmed.endsWith(".") ||
    trimmed.endsWith(" ")
  ) {
    return NAME_INVALID;
  }
  return null;
}

export function locationError(location: string): string | null {
  return location.trim() === "" ? LOCATION_REQUIRED : null;
}

const FORBIDDEN_BRANCH_CHARACTERS = /[\u0000-\u0020\u007f~^:?*[\\]/;

/** Git's rules for a branch name, checked before anything is sent. */
export function isValidBranchName(branch: string): boolean {
  const trimmed = branch.trim();
  if (trimmed === "" || trimmed !== branch || trimmed === "@") {
    return false;
  }
  if (trimmed.startsWith("-") || trimmed.startsWith("/") || trimmed.endsWith("/") || trimmed.endsWith(".")) {
    return false;
  }
  if (trimmed.includes("..") || trimmed.includes("@{") || FORBIDDEN_BRANCH_CHARACTERS.test(trimmed)) {
    return false;
  }
  return trimmed
    .split("/")
    .every((part) => part !== "" && !part.startsWith(".") && !part.endsWith(".lock"));
}

/** The folder the repository will be created in: the location joined with the name. */
export function finalRepositoryFolder(location: string, name: string): string {
  const base = location.trim().replace(/[\\/]+$/, "");
  const separator = location.includes("\\") ? "\\" : "/";
  return `${base}${separator}${name.trim()}`;
}
