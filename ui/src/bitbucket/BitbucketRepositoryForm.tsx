// The form of a new Bitbucket repository: workspace and project, slug, description,
// visibility, initial files and what happens after the creation.

import { IconBrandBitbucket, IconDownload, IconPlus, IconRefresh } from "@tabler/icons-react";
import { BITBUCKET_HOST } from "../shared/links";
import { AccountLine, CompletionChoice, DestinationField, SearchableSelect, VisibilitySwitch, type SelectOption } from "../shared/creation";
import { accountHandle, isValidSlug, MAX_DESCRIPTION, MAX_SLUG, projectChoices, workspaceOptions } from "./bitbucketForm";
import type { BitbucketCreation } from "./useBitbucketCreation";

/** Bitbucket's page of the account's workspaces. */
export const WORKSPACES_PAGE = `https://${BITBUCKET_HOST}/account/workspaces`;

const COMPLETION = {
  only: "Solo crear en Bitbucket",
  onlyDetail: "Quedará en tu workspace; no se descargará.",
  open: "Crear y abrir en Tarnwick",
  openDetail: "Lo clonará y abrirá como repositorio local.",
};

export interface BitbucketRepositoryFormProps {
  creation: BitbucketCreation;
  busy: boolean;
  onClose(): void;
  onOpenBitbucket(url: string): void;
  gitignoreOptions: readonly SelectOption[];
  licenseOptions: readonly SelectOption[];
}

export function BitbucketRepositoryForm({ creation, busy, onClose, onOpenBitbucket, gitignoreOptions, licenseOptions }: BitbucketRepositoryFormProps) {
  const { account, values, creating } = creation;
  if (!account) return null;
  const locked = busy || creating;
  const noWorkspace = creation.workspaces.length === 0;
  const nameError = values.name !== "" && !isValidSlug(values.name);

  return (
    <form className="clone-dialog-form remote-create-form" noValidate onSubmit={(event) => void creation.submit(event)}>
      <div className="clone-dialog-content remote-create-content">
        <AccountLine
          avatarUrl={account.avatarUrl}
          avatarFailed={creation.avatarFailed}
          onAvatarError={() => creation.setAvatarFailed(true)}
          icon={<IconBrandBitbucket size={22} aria-hidden="true" />}
          handle={accountHandle(account)}
          place="Se creará en el workspace de Bitbucket que elijas."
        />

        <div className="remote-create-settings-row">
          <div className="clone-dialog-field">
            <label htmlFor="bitbucket-create-workspace">Workspace</label>
            <SearchableSelect
              id="bitbucket-create-workspace"
              label="Workspace de Bitbucket"
              searchPlaceholder="Buscar workspace…"
              emptyMessage="No hay workspaces que coincidan."
              options={workspaceOptions(creation.workspaces)}
              value={values.workspace}
              disabled={locked || noWorkspace}
              onChange={(value) => creation.edit("workspace", value)}
            />
          </div>
          <div className="clone-dialog-field">
            <label htmlFor="bitbucket-create-project">Proyecto</label>
            <SearchableSelect
              id="bitbucket-create-project"
              label="Proyecto de Bitbucket"
              searchPlaceholder="Buscar proyecto…"
              emptyMessage="No hay proyectos que coincidan."
              options={projectChoices(creation.projects)}
              value={values.project}
              disabled={locked || noWorkspace}
              onChange={(value) => creation.edit("project", value)}
            />
            <p className="clone-dialog-field-hint">
              {values.project !== ""
                ? "El repositorio se asignará al proyecto seleccionado."
                : "Sin selección, Bitbucket lo asigna al proyecto más antiguo. La lista se basa en tus repositorios accesibles."}
            </p>
          </div>
        </div>

        <div className="remote-create-main-fields">
          <div className={`clone-dialog-field${nameError ? " has-error" : ""}`}>
            <label htmlFor="bitbucket-create-name">Slug del repositorio</label>
            <input
              id="bitbucket-create-name"
              type="text"
              value={values.name}
              placeholder="mi-proyecto"
              maxLength={MAX_SLUG}
              autoComplete="off"
              spellCheck={false}
              disabled={locked}
              aria-invalid={nameError}
              aria-describedby="bitbucket-create-name-hint"
              onChange={(event) => creation.edit("name", event.target.value)}
            />
            <p id="bitbucket-create-name-hint" className={nameError ? "clone-dialog-field-error" : "clone-dialog-field-hint"}>
              {nameError
                ? "Usa hasta 62 letras, números, puntos, guiones o guiones bajos; comienza con letra o número."
                : "Se usará en la URL del repositorio y debe ser único en el workspace."}
            </p>
          </div>
          <div className="clone-dialog-field">
            <label htmlFor="bitbucket-create-description">
              Descripción <small>(opcional)</small>
            </label>
            <input
              id="bitbucket-create-description"
              type="text"
              value={values.description}
              placeholder="¿De qué trata este proyecto?"
              maxLength={MAX_DESCRIPTION}
              disabled={locked}
              aria-describedby="bitbucket-create-description-count"
              onChange={(event) => creation.edit("description", event.target.value)}
            />
            <p id="bitbucket-create-description-count" className="clone-dialog-field-hint">
              {values.description.length}/350 caracteres
            </p>
          </div>
        </div>

        <div className="remote-create-options">
          <VisibilitySwitch
            isPublic={!values.isPrivate}
            onChange={(isPublic) => creation.set("isPrivate", !isPublic)}
            switchLabel="Repositorio público"
            hintId="bitbucket-create-visibility-hint"
            hint={values.isPrivate ? "Solo las personas con acceso podrán verlo." : "Visible para cualquier persona."}
            disabled={locked}
          />
          <div className="clone-dialog-field">
            <span className="remote-create-label">Inicialización</span>
            <label className="remote-create-check">
              <input type="checkbox" checked={values.initializeReadme} disabled={locked} onChange={(event) => creation.set("initializeReadme", event.target.checked)} />
              <span>
                Crear README
                <small>Agrega un README.md al repositorio remoto.</small>
              </span>
            </label>
          </div>
        </div>

        <fieldset className="remote-create-template-grid" aria-label="Archivos iniciales opcionales">
          <div className="clone-dialog-field">
            <label htmlFor="bitbucket-create-gitignore">Plantilla .gitignore</label>
            <SearchableSelect
              id="bitbucket-create-gitignore"
              label="Plantilla .gitignore de Tarnwick"
              searchPlaceholder="Buscar plantilla .gitignore…"
              emptyMessage="No hay plantillas que coincidan."
              options={gitignoreOptions}
              value={values.gitignore}
              disabled={locked}
              onChange={(value) => creation.set("gitignore", value)}
            />
            <p className="clone-dialog-field-hint">Agrega reglas comunes para los archivos que Git debe ignorar.</p>
          </div>
          <div className="clone-dialog-field">
            <label htmlFor="bitbucket-create-license">Licencia</label>
            <SearchableSelect
              id="bitbucket-create-license"
              label="Licencia inicial"
              searchPlaceholder="Buscar licencia…"
              emptyMessage="No hay licencias que coincidan."
              options={licenseOptions}
              value={values.license}
              disabled={locked}
              onChange={(value) => creation.set("license", value)}
            />
            <p className="clone-dialog-field-hint">Tarnwick generará el archivo LICENSE en el commit inicial.</p>
          </div>
        </fieldset>

        {values.openAfterCreate ? (
          <DestinationField
            id="bitbucket-create-destination"
            value={values.destination}
            onChange={creation.typeDestination}
            onBrowse={() => void creation.browse()}
            browsing={creation.browsing}
            disabled={locked}
            hintId="bitbucket-create-destination-hint"
            hint="Se clonará en esta ubicación y se abrirá como repositorio local."
          />
        ) : null}

        {noWorkspace ? (
          <div className="bitbucket-workspace-empty">
            <p className="clone-dialog-field-hint">No se encontraron workspaces disponibles para esta cuenta.</p>
            <button type="button" className="clone-refresh-button" disabled={locked} onClick={() => onOpenBitbucket(WORKSPACES_PAGE)}>
              Abrir workspaces
            </button>
          </div>
        ) : null}

        {creation.error !== "" ? (
          <div className="remote-create-alert" role="alert">
            <strong>No se pudo crear el repositorio.</strong>
            <p>{creation.error}</p>
          </div>
        ) : null}

        <CompletionChoice
          name="bitbucket-create-completion"
          openAfter={values.openAfterCreate}
          onChange={(openAfter) => creation.set("openAfterCreate", openAfter)}
          texts={COMPLETION}
          disabled={locked}
        />
        <p className="clone-credentials-note">
          Bitbucket crea el repositorio con la visibilidad y el proyecto elegidos. Solo se publican los archivos iniciales que seleccionaste; no se envía el
          contenido de tus carpetas.
        </p>
      </div>
      <div className="clone-dialog-actions">
        <button type="button" disabled={locked} onClick={onClose}>
          Cancelar
        </button>
        <button type="submit" className="is-primary" disabled={!creation.submittable}>
          {creating ? (
            <>
              <IconRefresh size={14} className="remote-create-spin" aria-hidden="true" /> Creando en Bitbucket…
            </>
          ) : values.openAfterCreate ? (
            <>
              <IconDownload size={14} aria-hidden="true" /> Crear y abrir
            </>
          ) : (
            <>
              <IconPlus size={14} aria-hidden="true" /> Crear repositorio
            </>
          )}
        </button>
      </div>
    </form>
  );
}
