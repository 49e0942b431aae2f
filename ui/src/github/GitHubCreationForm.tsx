// The fields of the GitHub creation panel, for a connected account.

import { IconBrandGithub, IconCheck, IconLoader2, IconLock, IconWorld } from "@tabler/icons-react";
import { useState } from "react";
import type { GitHubAccount } from "../shared/backend/clients/accounts";
import { DESCRIPTION_LIMIT, NAME_LIMIT, characterCount, isValidGitHubName } from "./creationRules";
import { SearchableSelect } from "./SearchableSelect";
import type { GitHubCreation } from "./useGitHubCreation";

export function GitHubCreationForm({ creation, account, onClose }: { creation: GitHubCreation; account: GitHubAccount; onClose: () => void }) {
  const [avatarFailed, setAvatarFailed] = useState(false);
  const { fields, options, optionsState, running } = creation;
  const nameInvalid = fields.name !== "" && !isValidGitHubName(fields.name);
  const choicesOff = optionsState !== "loaded" || running;
  const gitignoreOptions = [{ value: "", label: "No crear .gitignore" }, ...(options?.gitignoreTemplates ?? []).map((template) => ({ value: template, label: template }))];
  const licenseOptions = [{ value: "", label: "No agregar licencia" }, ...(options?.licenses ?? []).map((license) => ({ value: license.key, label: license.name }))];
  const submitLabel = creation.submitting ? "Creando en GitHub…" : creation.cloning ? "Creado · abriendo…" : fields.openAfter ? "Crear y abrir" : "Crear repositorio";
  return (
    <form
      className="gh-form"
      onSubmit={(event) => {
        event.preventDefault();
        void creation.submit();
      }}
    >
      <div className="gh-account">
        {account.avatarUrl && !avatarFailed ? (
          <img src={account.avatarUrl} alt="" width={28} height={28} onError={() => setAvatarFailed(true)} />
        ) : (
          <IconBrandGithub size={24} aria-hidden="true" />
        )}
        <div>
          <strong>@{account.login}</strong>
          <p className="gh-muted">Se creará en tu cuenta personal de GitHub.</p>
        </div>
        <span className="gh-connected">
          <IconCheck size={13} aria-hidden="true" /> Conectado
        </span>
      </div>

      {optionsState === "loading" && (
        <p className="gh-progress" role="status">
          <IconLoader2 size={15} aria-hidden="true" className="gh-spin" /> Cargando las opciones disponibles en GitHub…
        </p>
      )}
      {optionsState === "failed" && (
        <div className="gh-alert" role="alert">
          <strong>No se cargaron las plantillas de GitHub.</strong>
          <p>{creation.optionsError}</p>
          <button type="button" disabled={running} onClick={creation.reloadOptions}>
            Reintentar
          </button>
        </div>
      )}

      <label className="gh-field">
        <span>Nombre del repositorio</span>
        <input
          id="create-github-name"
          type="text"
          value={fields.name}
          placeholder="mi-proyecto"
          maxLength={NAME_LIMIT}
          spellCheck={false}
          aria-invalid={nameInvalid}
          disabled={running}
          onChange={(event) => fields.setName(event.target.value)}
        />
        <small className={nameInvalid ? "gh-invalid" : "gh-muted"}>
          {nameInvalid ? "Usa hasta 100 letras, números, puntos, guiones o guiones bajos; comienza con letra o número." : "Debe ser único en GitHub. Se usará exactamente este nombre."}
        </small>
      </label>

      <label className="gh-field">
        <span>
          Descripción <em>(opcional)</em>
        </span>
        <input
          type="text"
          value={fields.description}
          placeholder="¿De qué trata este proyecto?"
          maxLength={DESCRIPTION_LIMIT}
          disabled={running}
          onChange={(event) => fields.setDescription(event.target.value)}
        />
        <small className="gh-muted">
          {characterCount(fields.description)}/350 caracteres
        </small>
      </label>

      <div className="gh-field">
        <span>Visibilidad</span>
        <label className="gh-switch">
          <IconLock size={14} aria-hidden="true" /> Privado
          <input type="checkbox" role="switch" aria-label="Repositorio público" checked={!fields.isPrivate} disabled={running} onChange={(event) => fields.setPrivate(!event.target.checked)} />
          <IconWorld size={14} aria-hidden="true" /> Público
        </label>
        <small className="gh-muted">{fields.isPrivate ? "Solo tú y las personas que invites." : "Visible para cualquier persona."}</small>
      </div>

      <div className="gh-field">
        <span>Inicialización</span>
        <label className="gh-check">
          <input type="checkbox" checked={fields.readme} disabled={running} onChange={(event) => fields.setReadme(event.target.checked)} /> Crear README
        </label>
        <small className="gh-muted">Deja el repositorio listo para clonar y empezar con una rama inicial.</small>
      </div>

      <div className="gh-field">
        <span>Plantilla .gitignore</span>
        <SearchableSelect
          label="Plantilla .gitignore de GitHub"
          options={gitignoreOptions}
          value={fields.gitignore}
          onChange={fields.setGitignore}
          searchPlaceholder="Buscar plantilla .gitignore…"
          emptyText="No hay plantillas que coincidan."
          disabled={choicesOff}
        />
        <small className="gh-muted">Elige entre las plantillas que GitHub ofrece.</small>
      </div>

      <div className="gh-field">
        <span>Licencia</span>
        <SearchableSelect
          label="Licencia de GitHub"
          options={licenseOptions}
          value={fields.license}
          onChange={fields.setLicense}
          searchPlaceholder="Buscar licencia…"
          emptyText="No hay licencias que coincidan."
          disabled={choicesOff}
        />
        <small className="gh-muted">Agrega una licencia reconocida por GitHub.</small>
      </div>

      <fieldset className="gh-field gh-completion" disabled={running}>
        <legend>Al terminar</legend>
        <label className="gh-check">
          <input type="radio" name="gh-completion" checked={!fields.openAfter} onChange={() => fields.setOpenAfter(false)} />
          <span>
            Solo crear en GitHub <small className="gh-muted">El repositorio quedará en tu cuenta; no se descargará.</small>
          </span>
        </label>
        <label className="gh-check">
          <input type="radio" name="gh-completion" checked={fields.openAfter} onChange={() => fields.setOpenAfter(true)} />
          <span>
            Crear y abrir en Tarnwick <small className="gh-muted">Después de crearlo, se clonará y abrirá como repositorio local.</small>
          </span>
        </label>
      </fieldset>

      {fields.openAfter && (
        <label className="gh-field">
          <span>Carpeta de destino</span>
          <span className="gh-row">
            <input type="text" value={fields.destination} disabled={running} onChange={(event) => fields.setDestination(event.target.value)} />
            <button type="button" disabled={running || creation.browsing} onClick={() => void creation.browse()}>
              {creation.browsing ? "Abriendo…" : "Examinar"}
            </button>
          </span>
          <small className="gh-muted">
            Tarnwick creará dentro una carpeta llamada <code>{fields.name.trim() || "nombre-del-repositorio"}</code>.
          </small>
        </label>
      )}

      {creation.createError !== null && (
        <div className="gh-alert" role="alert">
          <strong>No se pudo crear el repositorio.</strong>
          <p>{creation.createError}</p>
        </div>
      )}
      <p className="gh-muted">
        GitHub crea el repositorio y los archivos iniciales seleccionados. No se suben archivos locales; solo se descargará una copia si eliges «Crear y abrir».
      </p>
      <div className="gh-actions">
        <button type="button" disabled={running} onClick={onClose}>
          Cancelar
        </button>
        <button type="submit" className="primary-button" disabled={!creation.canSubmit}>
          {submitLabel}
        </button>
      </div>
    </form>
  );
}
