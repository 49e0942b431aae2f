// The creation mode: the GitHub sign-in card, then the form that opens a pull
// request between two branches of the repository on GitHub.

import { IconBrandGithub } from "@tabler/icons-react";
import { useIntoView } from "../shared/dialogFailure";
import { BranchPicker } from "./BranchPicker";
import { SAME_BRANCH_TEXT, TITLE_LIMIT, baseChoices, headChoices, unpublishedText } from "./createForm";
import type { GitHubRemoteTarget } from "./githubRemote";
import { OfflineNotice, isOffline } from "./OfflineNotice";
import type { CreateData } from "./useCreateData";
import { AUTHORIZE_LABEL, type GitHubAccountState } from "./useGitHubAccount";

export function SignInCard({ account, onOpenUrl }: { account: GitHubAccountState; onOpenUrl: (url: string, label: string) => void }) {
  const { checking, pending, busy, error } = account;
  return (
    <div className="pr-card">
      <p className="settings-eyebrow">Cuenta GitHub</p>
      <h3>{checking ? "Comprobando conexión…" : "Conecta tu cuenta de GitHub"}</h3>
      {checking ? (
        <p className="pr-muted">Verificando la conexión segura…</p>
      ) : pending ? (
        <>
          <p>
            GitHub se abrió en tu navegador. Inicia sesión y confirma el acceso para autorizar Tarnwick; esta vista se actualizará automáticamente al completar el
            proceso.
          </p>
          <p className="pr-muted">La autorización vence en {Math.ceil(pending.expiresInSeconds / 60)} min. La contraseña solo se introduce en GitHub.</p>
          <div className="pr-actions">
            <button type="button" onClick={() => onOpenUrl(pending.verificationUri, AUTHORIZE_LABEL)}>
              Abrir GitHub de nuevo
            </button>
            <button type="button" onClick={account.cancel}>
              Cancelar
            </button>
          </div>
        </>
      ) : (
        <>
          <p>Autoriza GitHub para consultar y crear Pull Requests. Tu contraseña solo se introduce en GitHub.</p>
          <p className="pr-muted">GitHub te mostrará los permisos necesarios para leer Pull Requests, comentarios y checks.</p>
          <div className="pr-actions">
            <button type="button" className="is-primary" disabled={busy} onClick={() => void account.connect()}>
              <IconBrandGithub size={15} aria-hidden="true" /> {busy ? "Preparando conexión…" : "Conectar con GitHub"}
            </button>
          </div>
        </>
      )}
      {error && (
        <p className="pr-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

export interface CreateFormProps {
  remote: GitHubRemoteTarget;
  form: CreateData;
  branchName: string;
  isBusy: boolean;
  onPublish?: () => void;
  onClose: () => void;
}

export function CreateForm({ remote, form, branchName, isBusy, onPublish, onClose }: CreateFormProps) {
  const heads = headChoices(form.branches, branchName);
  const bases = baseChoices(form.branches);
  const loaded = !form.branchesLoading && form.branchError === null;
  const pickersOff = (choices: readonly string[]) => form.branchesLoading || form.branchError !== null || choices.length === 0;
  const unpublished = form.head !== "" && loaded && !form.headPublished;
  // The creation's failure is above the fields, far from the button that sent it: brought into sight.
  const createFailure = useIntoView<HTMLParagraphElement>(form.createError);
  return (
    <form
      className="pr-form"
      onSubmit={(event) => {
        event.preventDefault();
        void form.submit();
      }}
    >
      <strong>
        {remote.owner}/{remote.repository}
      </strong>
      <fieldset className="pr-branches">
        <legend>Ramas del Pull Request</legend>
        <div>
          <span className="pr-label">Rama de origen</span>
          <BranchPicker
            label="Rama de origen"
            choices={heads}
            value={form.head}
            disabled={pickersOff(heads)}
            disabledChoice={form.base || undefined}
            unpublishedChoice={!form.headPublished && form.head !== "" ? form.head : undefined}
            onChange={form.setHead}
          />
        </div>
        <div>
          <span className="pr-label">Rama de destino</span>
          <BranchPicker label="Rama de destino" choices={bases} value={form.base} disabled={pickersOff(bases)} disabledChoice={form.head || undefined} onChange={form.setBase} />
        </div>
      </fieldset>
      {form.branchesLoading && <p className="pr-muted">Cargando ramas de GitHub…</p>}
      {form.branchError !== null && (
        <div className="pr-branch-error">
          <p role="alert">No se pudieron cargar las ramas: {form.branchError.message}</p>
          {isOffline(form.branchError) && <OfflineNotice text={form.branchError.message} />}
          <button type="button" onClick={form.retryBranches}>
            Reintentar
          </button>
        </div>
      )}
      {form.head !== "" && form.head === form.base && <p className="pr-warning">{SAME_BRANCH_TEXT}</p>}
      {unpublished && (
        <div className="pr-unpublished">
          <p>{unpublishedText(form.head)}</p>
          {form.head === branchName && onPublish && (
            <button type="button" disabled={isBusy} onClick={onPublish}>
              {isBusy ? "Publicando…" : "Publicar rama"}
            </button>
          )}
        </div>
      )}
      {form.createError !== null && (
        <p ref={createFailure} className="pr-error" role="alert">
          {form.createError}
        </p>
      )}
      <label className="pr-field">
        <span>Título</span>
        <input type="text" value={form.title} maxLength={TITLE_LIMIT} placeholder="Describe el cambio" required onChange={(event) => form.setTitle(event.target.value)} />
      </label>
      <label className="pr-field">
        <span>
          Descripción <em>opcional</em>
        </span>
        <textarea rows={3} value={form.description} placeholder="Contexto, cambios y notas para la revisión…" onChange={(event) => form.setDescription(event.target.value)} />
      </label>
      <label className="pr-check-field">
        <input type="checkbox" checked={form.draft} onChange={(event) => form.setDraft(event.target.checked)} /> Crear como borrador
      </label>
      <div className="pr-actions is-end">
        <button type="button" onClick={onClose}>
          Cancelar
        </button>
        <button type="submit" className="is-primary" disabled={!form.canCreate}>
          {form.creating ? "Creando…" : "Crear Pull Request"}
        </button>
      </div>
    </form>
  );
}
