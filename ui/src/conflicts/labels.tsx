// The texts that name the two sides and the operation being resolved.

export type ConflictContext =
  | { kind: "merge"; source: string; target: string; currentBranch: string }
  | {
      kind: "rebase";
      branch: string;
      base: string;
      currentBranch: string;
      isolated: boolean;
      commit?: string | null;
      applied?: number | null;
      total?: number | null;
    }
  | null;

export function sideLabels(context: ConflictContext) {
  if (context?.kind === "rebase") {
    return {
      ours: { eyebrow: "Estado de la base", title: "Base actual", button: "Usar base en resultado" },
      theirs: { eyebrow: "Commit reaplicado", title: "Cambio que se está reaplicando", button: "Usar cambio en resultado" },
    };
  }
  if (context?.kind === "merge") {
    return {
      ours: { eyebrow: "Rama destino", title: `${context.target} · Ours`, button: "Usar en resultado" },
      theirs: { eyebrow: "Rama origen", title: `${context.source} · Theirs`, button: "Usar en resultado" },
    };
  }
  return {
    ours: { eyebrow: "Tu rama", title: "Ours · versión actual", button: "Usar en resultado" },
    theirs: { eyebrow: "Rama integrada", title: "Theirs · versión entrante", button: "Usar en resultado" },
  };
}

export function ContextBanner({ context }: { context: ConflictContext }) {
  if (!context) return null;
  if (context.kind === "merge") {
    return (
      <div className="conflict-banner">
        <strong>Merge en curso</strong>{" "}
        <span>{`${context.source} → ${context.target}`}</span>
        <p>{`Workspace actual: ${context.currentBranch}. Estás resolviendo un merge aislado; tu workspace actual no se modificará.`}</p>
      </div>
    );
  }
  let text = `Workspace actual: ${context.currentBranch}. `;
  text += context.isolated
    ? "La resolución ocurre en un worktree aislado; tu workspace actual no se modificará."
    : "La resolución ocurre en la rama activa.";
  if (context.commit) text += ` Commit actual: ${context.commit.slice(0, 7)}.`;
  if (context.applied != null && context.total != null) text += ` Progreso: ${context.applied} de ${context.total} commits.`;
  return (
    <div className="conflict-banner">
      <strong>Rebase en curso</strong>{" "}
      <span>{`${context.branch} sobre ${context.base}`}</span>
      <p>{text}</p>
    </div>
  );
}
