// The form of a new Bitbucket repository: workspace and project, slug, description,
// visibility, initial files and what happens after the creation.

import { IconBrandBitbucket, IconDownload, IconPlus } from "@tabler/icons-react";
import { BITBUCKET_HOST } from "../shared/links";
import {
  AccountLine,
  CompletionChoice,
  CreatingLabel,
  CreationAlert,
  CreationForm,
  DescriptionField,
  DestinationField,
  InitialFilesFields,
  ReadmeField,
  SelectField,
  TextField,
  VisibilitySwitch,
  type SelectOption,
} from "../shared/creation";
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
    <CreationForm
      onSubmit={(event) => void creation.submit(event)}
      locked={locked}
      onClose={onClose}
      canSubmit={creation.submittable}
      submitLabel={
        creating ? (
          <CreatingLabel provider="Bitbucket" />
        ) : values.openAfterCreate ? (
          <>
            <IconDownload size={14} aria-hidden="true" /> Crear y abrir
          </>
        ) : (
          <>
            <IconPlus size={14} aria-hidden="true" /> Crear repositorio
          </>
        )
      }
    >
      <AccountLine
        avatarUrl={account.avatarUrl}
        avatarFailed={creation.avatarFailed}
        onAvatarError={() => creation.setAvatarFailed(true)}
        icon={<IconBrandBitbucket size={22} aria-hidden="true" />}
        handle={accountHandle(account)}
        place="Se creará en el workspace de Bitbucket que elijas."
      />

      <div className="remote-create-settings-row">
        <SelectField
          id="bitbucket-create-workspace"
          label="Workspace"
          listLabel="Workspace de Bitbucket"
          searchPlaceholder="Buscar workspace…"
          emptyMessage="No hay workspaces que coincidan."
          options={workspaceOptions(creation.workspaces)}
          value={values.workspace}
          disabled={locked || noWorkspace}
          onChange={(value) => creation.edit("workspace", value)}
        />
        <SelectField
          id="bitbucket-create-project"
          label="Proyecto"
          listLabel="Proyecto de Bitbucket"
          searchPlaceholder="Buscar proyecto…"
          emptyMessage="No hay proyectos que coincidan."
          options={projectChoices(creation.projects)}
          value={values.project}
          disabled={locked || noWorkspace}
          onChange={(value) => creation.edit("project", value)}
          hint={
            values.project !== ""
              ? "El repositorio se asignará al proyecto seleccionado."
              : "Sin selección, Bitbucket lo asigna al proyecto más antiguo. La lista se basa en tus repositorios accesibles."
          }
        />
      </div>

      <div className="remote-create-main-fields">
        <TextField
          id="bitbucket-create-name"
          label="Slug del repositorio"
          value={values.name}
          placeholder="mi-proyecto"
          maxLength={MAX_SLUG}
          verbatim
          disabled={locked}
          invalid={nameError}
          onChange={(value) => creation.edit("name", value)}
          error="Usa hasta 62 letras, números, puntos, guiones o guiones bajos; comienza con letra o número."
          hint="Se usará en la URL del repositorio y debe ser único en el workspace."
        />
        <DescriptionField
          id="bitbucket-create-description"
          value={values.description}
          count={values.description.length}
          limit={MAX_DESCRIPTION}
          disabled={locked}
          onChange={(value) => creation.edit("description", value)}
        />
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
        <ReadmeField
          checked={values.initializeReadme}
          disabled={locked}
          onChange={(checked) => creation.set("initializeReadme", checked)}
          detail="Agrega un README.md al repositorio remoto."
        />
      </div>

      <InitialFilesFields
        idPrefix="bitbucket-create"
        gitignore={{
          listLabel: "Plantilla .gitignore de Tarnwick",
          options: gitignoreOptions,
          value: values.gitignore,
          onChange: (value) => creation.set("gitignore", value),
          hint: "Agrega reglas comunes para los archivos que Git debe ignorar.",
        }}
        license={{
          listLabel: "Licencia inicial",
          options: licenseOptions,
          value: values.license,
          onChange: (value) => creation.set("license", value),
          hint: "Tarnwick generará el archivo LICENSE en el commit inicial.",
        }}
        disabled={locked}
      />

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

      {creation.error !== "" ? <CreationAlert title="No se pudo crear el repositorio." message={creation.error} /> : null}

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
    </CreationForm>
  );
}
