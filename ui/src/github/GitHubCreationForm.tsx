// The fields of the GitHub creation panel, for a connected account.

import { IconBrandGithub, IconPlus, IconRefresh } from "@tabler/icons-react";
import type { GitHubAccount } from "../shared/backend/clients/accounts";
import {
  AccountLine,
  CompletionChoice,
  CreatingLabel,
  CreationAlert,
  CreationForm,
  DescriptionField,
  DestinationField,
  InitialFilesFields,
  OptionsFailure,
  ReadmeField,
  TextField,
  VisibilitySwitch,
} from "../shared/creation";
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
    <CreationForm
      onSubmit={(event) => {
        event.preventDefault();
        void creation.submit();
      }}
      locked={running}
      onClose={onClose}
      canSubmit={creation.canSubmit}
      submitLabel={
        creation.submitting ? (
          <CreatingLabel provider="GitHub" />
        ) : creation.cloning ? (
          "Creado · abriendo…"
        ) : (
          <>
            <IconPlus size={14} aria-hidden="true" /> {fields.openAfter ? "Crear y abrir" : "Crear repositorio"}
          </>
        )
      }
    >
      <AccountLine
        avatarUrl={account.avatarUrl}
        avatarFailed={creation.avatarFailed}
        onAvatarError={() => creation.setAvatarFailed(true)}
        icon={<IconBrandGithub size={22} aria-hidden="true" />}
        handle={`@${account.login}`}
        place="Se creará en tu cuenta personal de GitHub."
      />

      <div className="remote-create-main-fields">
        <TextField
          id="github-create-name"
          label="Nombre del repositorio"
          value={fields.name}
          placeholder="mi-proyecto"
          maxLength={NAME_LIMIT}
          verbatim
          disabled={running}
          invalid={nameInvalid}
          onChange={fields.setName}
          error="Usa hasta 100 letras, números, puntos, guiones o guiones bajos; comienza con letra o número."
          hint="Debe ser único en GitHub. Se usará exactamente este nombre."
        />
        <DescriptionField
          id="github-create-description"
          value={fields.description}
          count={characterCount(fields.description)}
          limit={DESCRIPTION_LIMIT}
          disabled={running}
          onChange={fields.setDescription}
        />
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
        <ReadmeField
          checked={fields.readme}
          disabled={running}
          onChange={fields.setReadme}
          detail="Deja el repositorio listo para clonar y empezar con una rama inicial."
        />
      </div>

      <InitialFilesFields
        idPrefix="github-create"
        gitignore={{
          listLabel: "Plantilla .gitignore de GitHub",
          options: gitignoreOptions,
          value: fields.gitignore,
          onChange: fields.setGitignore,
          hint: "Elige entre las plantillas que GitHub ofrece.",
        }}
        license={{
          listLabel: "Licencia de GitHub",
          options: licenseOptions,
          value: fields.license,
          onChange: fields.setLicense,
          hint: "Agrega una licencia reconocida por GitHub.",
        }}
        disabled={choicesOff}
      />

      {optionsState === "loading" ? (
        <p className="remote-create-options-status">
          <IconRefresh size={14} className="remote-create-spin" aria-hidden="true" /> Cargando las opciones disponibles en GitHub…
        </p>
      ) : null}
      {optionsState === "failed" ? (
        <OptionsFailure title="No se cargaron las plantillas de GitHub." message={creation.optionsError ?? ""} disabled={running} onRetry={creation.reloadOptions} />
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

      {creation.createError !== null ? <CreationAlert title="No se pudo crear el repositorio." message={creation.createError} /> : null}
      <p className="clone-credentials-note">
        GitHub crea el repositorio y los archivos iniciales seleccionados. No se suben archivos locales; solo se descargará una copia si eliges «Crear y abrir».
      </p>
    </CreationForm>
  );
}
