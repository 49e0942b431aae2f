// The form of a new GitLab project: name and path, description, namespace, visibility,
// initial files and security jobs, the first branch and what happens after the creation.

import { IconBrandGitlab, IconPlus, IconRefresh } from "@tabler/icons-react";
import { AccountLine, CompletionChoice, DestinationField, SearchableSelect, VisibilitySwitch } from "../shared/creation";
import {
  hasInitialFiles,
  isValidBranch,
  isValidName,
  isValidPath,
  MAX_BRANCH,
  MAX_DESCRIPTION,
  MAX_NAME,
  MAX_PATH,
  namespaceOptions,
  placeText,
  showsBranch,
  templateOptions,
} from "./gitlabForm";
import type { GitLabCreation } from "./useGitLabCreation";

const COMPLETION = {
  only: "Solo crear en GitLab",
  onlyDetail: "El proyecto quedará en tu cuenta; no se descargará.",
  open: "Crear y abrir en Tarnwick",
  openDetail: "Después de crearlo, se clonará como repositorio local.",
};

function Hint({ id, error, text }: { id: string; error: boolean; text: string }) {
  return (
    <p id={id} className={error ? "clone-dialog-field-error" : "clone-dialog-field-hint"}>
      {text}
    </p>
  );
}

export function GitLabProjectForm({ creation, busy, onClose }: { creation: GitLabCreation; busy: boolean; onClose(): void }) {
  const { account, options, values, creating } = creation;
  if (!account) return null;
  const locked = busy || creating;
  const selectsLocked = locked || !options || creation.optionsLoading || creation.optionsError !== "";
  const nameError = values.name !== "" && !isValidName(values.name);
  const pathError = values.pathEdited && !isValidPath(values.path);
  const branchError = !isValidBranch(values.defaultBranch);

  return (
    <form className="clone-dialog-form remote-create-form" noValidate onSubmit={(event) => void creation.submit(event)}>
      <div className="clone-dialog-content remote-create-content">
        <AccountLine
          avatarUrl={account.avatarUrl}
          avatarFailed={creation.avatarFailed}
          onAvatarError={() => creation.setAvatarFailed(true)}
          icon={<IconBrandGitlab size={22} aria-hidden="true" />}
          handle={`@${account.username}`}
          place={`Se creará en ${placeText(values, options)}.`}
        />

        <div className="remote-create-main-fields">
          <div className={`clone-dialog-field${nameError ? " has-error" : ""}`}>
            <label htmlFor="gitlab-create-name">Nombre del proyecto</label>
            <input
              id="gitlab-create-name"
              type="text"
              value={values.name}
              placeholder="Mi proyecto"
              maxLength={MAX_NAME}
              disabled={locked}
              aria-invalid={nameError}
              aria-describedby="gitlab-create-name-hint"
              onChange={(event) => creation.type("name", event.target.value)}
            />
            <Hint
              id="gitlab-create-name-hint"
              error={nameError}
              text={nameError ? "Escribe un nombre de hasta 255 caracteres sin controles." : "Nombre visible del proyecto en GitLab."}
            />
          </div>
          <div className={`clone-dialog-field${pathError ? " has-error" : ""}`}>
            <label htmlFor="gitlab-create-path">Ruta del proyecto</label>
            <input
              id="gitlab-create-path"
              type="text"
              value={values.path}
              placeholder="mi-proyecto"
              maxLength={MAX_PATH}
              autoComplete="off"
              spellCheck={false}
              disabled={locked}
              aria-invalid={pathError}
              aria-describedby="gitlab-create-path-hint"
              onChange={(event) => creation.type("path", event.target.value)}
            />
            <Hint
              id="gitlab-create-path-hint"
              error={pathError}
              text={
                pathError
                  ? "Usa letras o números al inicio y al final, sin separadores consecutivos."
                  : "Forma parte de la URL; se propone automáticamente desde el nombre."
              }
            />
          </div>
          <div className="clone-dialog-field">
            <label htmlFor="gitlab-create-description">
              Descripción <small>(opcional)</small>
            </label>
            <input
              id="gitlab-create-description"
              type="text"
              value={values.description}
              placeholder="¿De qué trata este proyecto?"
              maxLength={MAX_DESCRIPTION}
              disabled={locked}
              aria-describedby="gitlab-create-description-count"
              onChange={(event) => creation.type("description", event.target.value)}
            />
            <p id="gitlab-create-description-count" className="clone-dialog-field-hint">
              {values.description.length}/500 caracteres
            </p>
          </div>
        </div>

        <div className="remote-create-settings-row">
          <div className="clone-dialog-field">
            <label htmlFor="gitlab-create-namespace">Namespace</label>
            <SearchableSelect
              id="gitlab-create-namespace"
              label="Namespace de GitLab"
              searchPlaceholder="Buscar namespace…"
              emptyMessage="No hay namespaces que coincidan."
              options={namespaceOptions(options?.namespaces ?? [], account.username)}
              value={values.namespace}
              disabled={selectsLocked}
              onChange={(value) => creation.set("namespace", value)}
            />
            <p className="clone-dialog-field-hint">Elige tu espacio personal o un grupo disponible.</p>
          </div>
          <VisibilitySwitch
            isPublic={values.visibility === "public"}
            onChange={(isPublic) => creation.set("visibility", isPublic ? "public" : "private")}
            switchLabel="Proyecto público"
            hintId="gitlab-create-visibility-hint"
            hint={values.visibility === "public" ? "El proyecto será visible para cualquier persona." : "Solo miembros invitados podrán acceder."}
            disabled={locked}
          />
        </div>

        <div className="clone-dialog-field">
          <span className="remote-create-label">Inicialización</span>
          <label className="remote-create-check">
            <input type="checkbox" checked={values.initializeReadme} disabled={locked} onChange={(event) => creation.set("initializeReadme", event.target.checked)} />
            <span>
              Crear README
              <small>Inicia el repositorio y habilita el clonado.</small>
            </span>
          </label>
        </div>

        <fieldset className="remote-create-template-grid" aria-label="Archivos iniciales opcionales">
          <div className="clone-dialog-field">
            <label htmlFor="gitlab-create-gitignore">Plantilla .gitignore</label>
            <SearchableSelect
              id="gitlab-create-gitignore"
              label="Plantilla .gitignore de GitLab"
              searchPlaceholder="Buscar plantilla .gitignore…"
              emptyMessage="No hay plantillas que coincidan."
              options={templateOptions("No crear .gitignore", options?.gitignoreTemplates ?? [])}
              value={values.gitignore}
              disabled={selectsLocked}
              onChange={(value) => creation.set("gitignore", value)}
            />
            <p className="clone-dialog-field-hint">Catálogo oficial disponible en GitLab.</p>
          </div>
          <div className="clone-dialog-field">
            <label htmlFor="gitlab-create-license">Licencia</label>
            <SearchableSelect
              id="gitlab-create-license"
              label="Licencia de GitLab"
              searchPlaceholder="Buscar licencia…"
              emptyMessage="No hay licencias que coincidan."
              options={templateOptions("No agregar licencia", options?.licenses ?? [])}
              value={values.license}
              disabled={selectsLocked}
              onChange={(value) => creation.set("license", value)}
            />
            <p className="clone-dialog-field-hint">El titular se completa con el perfil conectado.</p>
          </div>
        </fieldset>

        <fieldset className="remote-create-security-grid" aria-label="Análisis de seguridad">
          <label className="remote-create-check">
            <input type="checkbox" checked={values.enableSast} disabled={locked} onChange={(event) => creation.set("enableSast", event.target.checked)} />
            <span>
              Activar SAST
              <small>Agrega el análisis estático de vulnerabilidades al CI/CD.</small>
            </span>
          </label>
          <label className="remote-create-check">
            <input
              type="checkbox"
              checked={values.enableSecretDetection}
              disabled={locked}
              onChange={(event) => creation.set("enableSecretDetection", event.target.checked)}
            />
            <span>
              Activar detección de secretos
              <small>Agrega el escaneo de credenciales expuestas al CI/CD.</small>
            </span>
          </label>
        </fieldset>

        {showsBranch(values) ? (
          <div className={`clone-dialog-field remote-create-branch-row${branchError ? " has-error" : ""}`}>
            <label htmlFor="gitlab-create-default-branch">Rama inicial</label>
            <input
              id="gitlab-create-default-branch"
              type="text"
              value={values.defaultBranch}
              maxLength={MAX_BRANCH}
              autoComplete="off"
              spellCheck={false}
              disabled={locked}
              aria-invalid={branchError}
              aria-describedby="gitlab-create-default-branch-hint"
              onChange={(event) => creation.type("defaultBranch", event.target.value)}
            />
            <Hint
              id="gitlab-create-default-branch-hint"
              error={branchError}
              text={branchError ? "Escribe un nombre de rama Git válido." : "Se usará para el primer commit."}
            />
            {!values.initializeReadme && hasInitialFiles(values) ? (
              <p className="clone-dialog-field-hint">Para guardar archivos iniciales, GitLab necesita una rama. README se quitará del contenido final.</p>
            ) : null}
          </div>
        ) : null}

        {creation.optionsLoading ? <p className="remote-create-options-status">Cargando espacios y plantillas de GitLab…</p> : null}
        {creation.optionsError !== "" ? (
          <div className="remote-create-options-error" role="alert">
            <strong>No se cargaron todas las opciones de GitLab.</strong>
            <p>{creation.optionsError}</p>
            <button type="button" disabled={creation.optionsLoading || locked} onClick={creation.retryOptions}>
              Reintentar
            </button>
          </div>
        ) : null}

        <CompletionChoice
          name="gitlab-create-completion"
          openAfter={values.openAfterCreate}
          onChange={(openAfter) => creation.set("openAfterCreate", openAfter)}
          texts={COMPLETION}
          disabled={locked}
        />
        {values.openAfterCreate ? (
          <DestinationField
            id="gitlab-create-destination"
            value={values.destination}
            onChange={(value) => creation.type("destination", value)}
            onBrowse={() => void creation.browse()}
            browsing={creation.browsing}
            disabled={locked}
            hintId="gitlab-create-destination-hint"
            hint="La carpeta del repositorio se creará dentro de esta ubicación."
          />
        ) : null}

        {creation.createError !== "" ? (
          <div className="remote-create-alert" role="alert">
            <strong>No se pudo crear el proyecto.</strong>
            <p>{creation.createError}</p>
          </div>
        ) : null}
        <p className="clone-credentials-note">
          La sesión segura de GitLab crea el proyecto y los archivos iniciales que elegiste; no sube archivos de tu equipo.
        </p>
      </div>
      <div className="clone-dialog-actions">
        <button type="button" disabled={locked} onClick={onClose}>
          Cancelar
        </button>
        <button type="submit" className="is-primary" disabled={!creation.submittable}>
          {creating ? (
            <>
              <IconRefresh size={14} className="remote-create-spin" aria-hidden="true" /> Creando en GitLab…
            </>
          ) : (
            <>
              <IconPlus size={14} aria-hidden="true" /> Crear proyecto
            </>
          )}
        </button>
      </div>
    </form>
  );
}
