// The fields of the GitHub creation panel, for a connected account.

import { IconBrandGithub, IconPlus, IconRefresh } from "@tabler/icons-react";
import type { GitHubAccount } from "../shared/backend/clients/accounts";
import { AccountLine, CompletionChoice, DestinationField, SearchableSelect, VisibilitySwitch } from "../shared/creation";
import { DESCRIPTION_LIMIT, NAME_LIMIT, characterCount, isValidGitHubName } from "./creationRules";
import type { GitHubCreation } from "./useGitHubCreation";

const COMPLETION = {
  only: "Solo crear en GitHub",
  onlyDetail: "El repositorio quedará en tu cuenta; no se descargará.",
  open: "Crear y abrir en Tarnwick",
  openDetail: "Después de crearlo, se clonará y abrirá como repositorio local.",
};

export function GitHubCreationForm({ creation, account, onClose }: { creation: GitHubCreation; account: GitHubAccount; onClose: () => void }) {
  const { fields, options, optionsState, running } = creation;
  const nameInvalid = fields.name !== "" && !isValidGitHubName(fields.name);
  const choicesOff = optionsState !== "loaded" || running;
  const gitignoreOptions = [{ value: "", label: "No crear .gitignore" }, ...(options?.gitignoreTemplates ?? []).map((template) => ({ value: template, label: template }))];
  const licenseOptions = [{ value: "", label: "No agregar licencia" }, ...(options?.licenses ?? []).map((license) => ({ value: license.key, label: license.name }))];
  return (
    <form
      className="clone-dialog-form remote-create-form"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void creation.submit();
      }}
    >
      <div className="clone-dialog-content remote-create-content">
        <AccountLine
          avatarUrl={account.avatarUrl}
          avatarFailed={creation.avatarFailed}
          onAvatarError={() => creation.setAvatarFailed(true)}
          icon={<IconBrandGithub size={22} aria-hidden="true" />}
          handle={`@${account.login}`}
          place="Se creará en tu cuenta personal de GitHub."
        />

        <div className="remote-create-main-fields">
          <div className={`clone-dialog-field${nameInvalid ? " has-error" : ""}`}>
            <label htmlFor="github-create-name">Nombre del repositorio</label>
            <input
              id="github-create-name"
              type="text"
              value={fields.name}
              placeholder="mi-proyecto"
              maxLength={NAME_LIMIT}
              autoComplete="off"
              spellCheck={false}
              disabled={running}
              aria-invalid={nameInvalid}
              aria-describedby="github-create-name-hint"
              onChange={(event) => fields.setName(event.target.value)}
            />
            <p id="github-create-name-hint" className={nameInvalid ? "clone-dialog-field-error" : "clone-dialog-field-hint"}>
              {nameInvalid ? "Usa hasta 100 letras, números, puntos, guiones o guiones bajos; comienza con letra o número." : "Debe ser único en GitHub. Se usará exactamente este nombre."}
            </p>
          </div>
          <div className="clone-dialog-field">
            <label htmlFor="github-create-description">
              Descripción <small>(opcional)</small>
            </label>
            <input
              id="github-create-description"
              type="text"
              value={fields.description}
              placeholder="¿De qué trata este proyecto?"
              maxLength={DESCRIPTION_LIMIT}
              disabled={running}
              aria-describedby="github-create-description-count"
              onChange={(event) => fields.setDescription(event.target.value)}
            />
            <p id="github-create-description-count" className="clone-dialog-field-hint">
              {characterCount(fields.description)}/350 caracteres
            </p>
          </div>
        </div>

        <div className="remote-create-settings-row">
          <VisibilitySwitch
            isPublic={!fields.isPrivate}
            onChange={(isPublic) => fields.setPrivate(!isPublic)}
            switchLabel="Repositorio público"
            hintId="github-create-visibility-hint"
            hint={fields.isPrivate ? "Solo tú y las personas que invites." : "Visible para cualquier persona."}
            disabled={running}
          />
          <div className="clone-dialog-field">
            <span className="remote-create-label">Inicialización</span>
            <label className="remote-create-check">
              <input type="checkbox" checked={fields.readme} disabled={running} onChange={(event) => fields.setReadme(event.target.checked)} />
              <span>
                Crear README
                <small>Deja el repositorio listo para clonar y empezar con una rama inicial.</small>
              </span>
            </label>
          </div>
        </div>

        <fieldset className="remote-create-template-grid" aria-label="Archivos iniciales opcionales">
          <div className="clone-dialog-field">
            <label htmlFor="github-create-gitignore">Plantilla .gitignore</label>
            <SearchableSelect
              id="github-create-gitignore"
              label="Plantilla .gitignore de GitHub"
              searchPlaceholder="Buscar plantilla .gitignore…"
              emptyMessage="No hay plantillas que coincidan."
              options={gitignoreOptions}
              value={fields.gitignore}
              disabled={choicesOff}
              onChange={fields.setGitignore}
            />
            <p className="clone-dialog-field-hint">Elige entre las plantillas que GitHub ofrece.</p>
          </div>
          <div className="clone-dialog-field">
            <label htmlFor="github-create-license">Licencia</label>
            <SearchableSelect
              id="github-create-license"
              label="Licencia de GitHub"
              searchPlaceholder="Buscar licencia…"
              emptyMessage="No hay licencias que coincidan."
              options={licenseOptions}
              value={fields.license}
              disabled={choicesOff}
              onChange={fields.setLicense}
            />
            <p className="clone-dialog-field-hint">Agrega una licencia reconocida por GitHub.</p>
          </div>
        </fieldset>

        {optionsState === "loading" ? (
          <p className="remote-create-options-status">
            <IconRefresh size={14} className="remote-create-spin" aria-hidden="true" /> Cargando las opciones disponibles en GitHub…
          </p>
        ) : null}
        {optionsState === "failed" ? (
          <div className="remote-create-options-error" role="alert">
            <strong>No se cargaron las plantillas de GitHub.</strong>
            <p>{creation.optionsError}</p>
            <button type="button" disabled={running} onClick={creation.reloadOptions}>
              Reintentar
            </button>
          </div>
        ) : null}

        <CompletionChoice name="github-create-completion" openAfter={fields.openAfter} onChange={fields.setOpenAfter} texts={COMPLETION} disabled={running} />
        {fields.openAfter ? (
          <>
            <DestinationField
              id="github-create-destination"
              value={fields.destination}
              onChange={fields.setDestination}
              onBrowse={() => void creation.browse()}
              browsing={creation.browsing}
              disabled={running}
            />
            <p className="clone-dialog-field-hint">
              Tarnwick creará dentro una carpeta llamada <code>{fields.name.trim() || "nombre-del-repositorio"}</code>.
            </p>
          </>
        ) : null}

        {creation.createError !== null ? (
          <div className="remote-create-alert" role="alert">
            <strong>No se pudo crear el repositorio.</strong>
            <p>{creation.createError}</p>
          </div>
        ) : null}
        <p className="clone-credentials-note">
          GitHub crea el repositorio y los archivos iniciales seleccionados. No se suben archivos locales; solo se descargará una copia si eliges «Crear y abrir».
        </p>
      </div>
      <div className="clone-dialog-actions">
        <button type="button" disabled={running} onClick={onClose}>
          Cancelar
        </button>
        <button type="submit" className="is-primary" disabled={!creation.canSubmit}>
          {creation.submitting ? (
            <>
              <IconRefresh size={14} className="remote-create-spin" aria-hidden="true" /> Creando en GitHub…
            </>
          ) : creation.cloning ? (
            "Creado · abriendo…"
          ) : (
            <>
              <IconPlus size={14} aria-hidden="true" /> {fields.openAfter ? "Crear y abrir" : "Crear repositorio"}
            </>
          )}
        </button>
      </div>
    </form>
  );
}
