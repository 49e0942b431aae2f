// The remote manager: one card per remote with its URLs, opening it on the
// web, editing it in place and removing it, and the way to add another.

import { IconExternalLink, IconPencil, IconPlus, IconTrash } from "@tabler/icons-react";
import { DialogFailure, type DialogNotice } from "../shared/dialogFailure";
import { remoteWebAddress, type OpenExternalLink } from "../shared/links";
import type { GitRemote } from "../shared/repository";
import { RemoteEditForm } from "./RemoteEditForm";
import { remoteCountLabel } from "./remoteForm";
import { RemoteModal } from "./RemoteModal";
import type { RemoteFlows } from "./useRemoteFlows";

export interface RemoteManagerProps {
  remotes: readonly GitRemote[];
  /** The workspace's first load has not finished. */
  loading: boolean;
  syncRunning: boolean;
  flows: Pick<RemoteFlows, "action" | "update" | "remove">;
  /** Why the last removal failed, shown over the cards. */
  failure?: DialogNotice | null;
  selected: string | null;
  onSelect: (name: string | null) => void;
  editing: string | null;
  onEdit: (name: string | null) => void;
  onAdd: () => void;
  onClose: () => void;
  openExternalLink: OpenExternalLink;
}

const HELP = [
  "Aquí puedes añadir, editar, quitar y consultar las URLs. Renombrar un remoto conserva el seguimiento de sus ramas.",
  "Los remotos reconocidos de GitHub, GitLab o Bitbucket se pueden abrir en la web desde su tarjeta.",
  "«Quitar» solo borra su configuración local; no elimina el repositorio en GitHub.",
  "Publica o vincula ramas desde el menú de acciones de cada rama local.",
];

export function RemoteManager(props: RemoteManagerProps) {
  const { remotes, loading, syncRunning, flows, selected, editing, onEdit } = props;
  const blocked = flows.action !== null || syncRunning || editing !== null;

  return (
    <RemoteModal
      id="remote-manager"
      title="Administrar remotos"
      helpLabel="Información sobre remotos"
      help={
        <>
          <strong>Configuración local</strong>
          {HELP.map((text) => (
            <p key={text}>{text}</p>
          ))}
        </>
      }
      closeLabel="Cerrar remotos"
      busy={false}
      onClose={() => {
        onEdit(null);
        props.onClose();
      }}
    >
      <div className="remote-list-head">
        <div>
          <h3>Destinos Git</h3>
          <span className="remote-count">{remoteCountLabel(remotes.length)}</span>
        </div>
        <button type="button" className="button-primary" disabled={blocked} onClick={props.onAdd}>
          <IconPlus size={14} aria-hidden="true" /> Añadir remoto
        </button>
      </div>
      <DialogFailure notice={props.failure ?? null} />
      {loading ? (
        <ul className="remote-cards" aria-busy="true">
          {[0, 1, 2].map((index) => (
            <li key={index} className="remote-card remote-skeleton" aria-hidden="true" />
          ))}
        </ul>
      ) : remotes.length === 0 ? (
        <p className="remote-empty">Este repositorio no tiene remotos configurados. Añade uno para conectarlo con un repositorio Git.</p>
      ) : (
        <ul className="remote-cards">
          {remotes.map((remote) => {
            const web = remoteWebAddress(remote.fetchUrl) ?? remoteWebAddress(remote.pushUrl);
            const isEditing = editing === remote.name;
            const deleting = flows.action?.kind === "delete" && flows.action.name === remote.name;
            return (
              <li
                key={remote.name}
                className={`remote-card${selected === remote.name ? " is-current" : ""}`}
                aria-current={selected === remote.name ? "true" : undefined}
                data-remote={remote.name}
                onClick={() => props.onSelect(remote.name)}
              >
                <div className="remote-card-head">
                  <strong className="remote-card-name">{remote.name}</strong>
                  {!isEditing && (
                    <div className="remote-card-actions">
                      {web && (
                        <button type="button" title={`Abrir en ${web.provider}`} onClick={() => void props.openExternalLink(web.url, `Repositorio ${remote.name}`)}>
                          <IconExternalLink size={14} aria-hidden="true" /> Ver en web
                        </button>
                      )}
                      <button type="button" disabled={blocked} onClick={() => onEdit(remote.name)}>
                        <IconPencil size={14} aria-hidden="true" /> Editar
                      </button>
                      <button type="button" disabled={blocked} onClick={() => void flows.remove(remote)}>
                        <IconTrash size={14} aria-hidden="true" /> {deleting ? "Quitando…" : "Quitar"}
                      </button>
                    </div>
                  )}
                </div>
                {isEditing ? (
                  <RemoteEditForm
                    remote={remote}
                    remotes={remotes}
                    syncRunning={syncRunning}
                    onCancel={() => onEdit(null)}
                    onSave={async (change) => {
                      const failure = await flows.update(change);
                      if (failure === null) {
                        onEdit(null);
                        props.onSelect(change.newName);
                      }
                      return failure;
                    }}
                  />
                ) : (
                  <dl className="remote-urls">
                    <dt>Fetch</dt>
                    <dd className="remote-url-fetch">{remote.fetchUrl || "No definido"}</dd>
                    <dt>Push</dt>
                    <dd className="remote-url-push">{remote.pushUrl || "No definido"}</dd>
                  </dl>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </RemoteModal>
  );
}
