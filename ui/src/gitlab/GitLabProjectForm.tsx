// The form of a new GitLab project: name and path, description, namespace, visibility,
// initial files and security jobs, the first branch and what happens after the creation.

import { IconBrandGitlab, IconPlus } from "@tabler/icons-react";
import {
  AccountLine,
  CheckOption,
  CompletionChoice,
  CreatingLabel,
  CreationAlert,
  CreationForm,
  DescriptionField,
  DestinationField,
  InitialFilesFields,
  OptionsFailure,
  ReadmeField,
  SelectField,
  TextField,
  VisibilitySwitch,
} from "../shared/creation";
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

export function GitLabProjectForm({ creation, busy, onClose }: { creation: GitLabCreation; busy: boolean; onClose(): void }) {
  const { account, options, values, creating } = creation;
  if (!account) return null;
  const locked = busy || creating;
  const selectsLocked = locked || !options || creation.optionsLoading || creation.optionsError !== "";
  const nameError = values.name !== "" && !isValidName(values.name);
  const pathError = values.pathEdited && !isValidPath(values.path);
  const branchError = !isValidBranch(values.defaultBranch);

  return (
    <CreationForm
      onSubmit={(event) => void creation.submit(event)}
      locked={locked}
      onClose={onClose}
      canSubmit={creation.submittable}
      submitLabel={
        creating ? (
          <CreatingLabel provider="GitLab" />
        ) : (
          <>
            <IconPlus size={14} aria-hidden="true" /> Crear proyecto
          </>
        )
      }
    >
      <AccountLine
        avatarUrl={account.avatarUrl}
        avatarFailed={creation.avatarFailed}
        onAvatarError={() => creation.setAvatarFailed(true)}
        icon={<IconBrandGitlab size={22} aria-hidden="true" />}
        handle={`@${account.username}`}
        place={`Se creará en ${placeText(values, options)}.`}
      />

      <div className="remote-create-main-fields">
        <TextField
          id="gitlab-create-name"
          label="Nombre del proyecto"
          value={values.name}
          placeholder="Mi proyecto"
          maxLength={MAX_NAME}
          disabled={locked}
          invalid={nameError}
          onChange={(value) => creation.type("name", value)}
          error="Escribe un nombre de hasta 255 caracteres sin controles."
          hint="Nombre visible del proyecto en GitLab."
        />
        <TextField
          id="gitlab-create-path"
          label="Ruta del proyecto"
          value={values.path}
          placeholder="mi-proyecto"
          maxLength={MAX_PATH}
          verbatim
          disabled={locked}
          invalid={pathError}
          onChange={(value) => creation.type("path", value)}
          error="Usa letras o números al inicio y al final, sin separadores consecutivos."
          hint="Forma parte de la URL; se propone automáticamente desde el nombre."
        />
        <DescriptionField
          id="gitlab-create-description"
          value={values.description}
          count={values.description.length}
          limit={MAX_DESCRIPTION}
          disabled={locked}
          onChange={(value) => creation.type("description", value)}
        />
      </div>

      <div className="remote-create-settings-row">
        <SelectField
          id="gitlab-create-namespace"
          label="Namespace"
          listLabel="Namespace de GitLab"
          searchPlaceholder="Buscar namespace…"
          emptyMessage="No hay namespaces que coincidan."
          options={namespaceOptions(options?.namespaces ?? [], account.username)}
          value={values.namespace}
          disabled={selectsLocked}
          onChange={(value) => creation.set("namespace", value)}
          hint="Elige tu espacio personal o un grupo disponible."
        />
        <VisibilitySwitch
          isPublic={values.visibility === "public"}
          onChange={(isPublic) => creation.set("visibility", isPublic ? "public" : "private")}
          switchLabel="Proyecto público"
          hintId="gitlab-create-visibility-hint"
          hint={values.visibility === "public" ? "El proyecto será visible para cualquier persona." : "Solo miembros invitados podrán acceder."}
          disabled={locked}
        />
      </div>

      <ReadmeField
        checked={values.initializeReadme}
        disabled={locked}
        onChange={(checked) => creation.set("initializeReadme", checked)}
        detail="Inicia el repositorio y habilita el clonado."
      />

      <InitialFilesFields
        idPrefix="gitlab-create"
        gitignore={{
          listLabel: "Plantilla .gitignore de GitLab",
          options: templateOptions("No crear .gitignore", options?.gitignoreTemplates ?? []),
          value: values.gitignore,
          onChange: (value) => creation.set("gitignore", value),
          hint: "Catálogo oficial disponible en GitLab.",
        }}
        license={{
          listLabel: "Licencia de GitLab",
          options: templateOptions("No agregar licencia", options?.licenses ?? []),
          value: values.license,
          onChange: (value) => creation.set("license", value),
          hint: "El titular se completa con el perfil conectado.",
        }}
        disabled={selectsLocked}
      />

      <fieldset className="remote-create-security-grid" aria-label="Análisis de seguridad">
        <CheckOption
          checked={values.enableSast}
          disabled={locked}
          onChange={(checked) => creation.set("enableSast", checked)}
          title="Activar SAST"
          detail="Agrega el análisis estático de vulnerabilidades al CI/CD."
        />
        <CheckOption
          checked={values.enableSecretDetection}
          disabled={locked}
          onChange={(checked) => creation.set("enableSecretDetection", checked)}
          title="Activar detección de secretos"
          detail="Agrega el escaneo de credenciales expuestas al CI/CD."
        />
      </fieldset>

      {showsBranch(values) ? (
        <TextField
          id="gitlab-create-default-branch"
          className="remote-create-branch-row"
          label="Rama inicial"
          value={values.defaultBranch}
          maxLength={MAX_BRANCH}
          verbatim
          disabled={locked}
          invalid={branchError}
          onChange={(value) => creation.type("defaultBranch", value)}
          error="Escribe un nombre de rama Git válido."
          hint="Se usará para el primer commit."
        >
          {!values.initializeReadme && hasInitialFiles(values) ? (
            <p className="clone-dialog-field-hint">Para guardar archivos iniciales, GitLab necesita una rama. README se quitará del contenido final.</p>
          ) : null}
        </TextField>
      ) : null}

      {creation.optionsLoading ? <p className="remote-create-options-status">Cargando espacios y plantillas de GitLab…</p> : null}
      {creation.optionsError !== "" ? (
        <OptionsFailure
          title="No se cargaron todas las opciones de GitLab."
          message={creation.optionsError}
          disabled={creation.optionsLoading || locked}
          onRetry={creation.retryOptions}
        />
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

      {creation.createError !== "" ? <CreationAlert title="No se pudo crear el proyecto." message={creation.createError} /> : null}
      <p className="clone-credentials-note">
        La sesión segura de GitLab crea el proyecto y los archivos iniciales que elegiste; no sube archivos de tu equipo.
      </p>
    </CreationForm>
  );
}
