import type { ReactNode } from "react";
import { useConfirmationPreferences } from "../shared/confirm";
import { ChoiceCard, SettingsPanel } from "../shared/SettingsPanel";
import { useGraphPreferences, type CommitGraphPreferences } from "./graphPreferences";

export interface GitPreferences {
  preferredRepositoryView: "commits" | "changes";
  compactFileTreePaths: boolean;
  commitAndPushByDefault: boolean;
  showCommitReferences: boolean;
  autoFetchIntervalMinutes: 0 | 1 | 5 | 15;
}

export interface AutoFetchStatus {
  error: string | null;
  lastSuccessAt: number | null;
}

export interface GitSectionProps {
  values: GitPreferences;
  onChange: (change: Partial<GitPreferences>) => void;
  autoFetch: AutoFetchStatus;
  onAutoFetchIntervalChosen: () => void;
  /** The Git environment panel (desktop-integration area). */
  environmentSlot?: ReactNode;
  /** The merge strategy panel (merge area). */
  mergeStrategySlot?: ReactNode;
}

const CONFIRMATION_CARDS = [
  { category: "remote", title: "Operaciones remotas", text: "Publicar ramas, borrar ramas remotas o actualizar tras un rebase.", label: "Confirmar operaciones remotas" },
  { category: "destructive", title: "Descartar o eliminar contenido", text: "Cambios locales, ramas, stashes, tags y worktrees.", label: "Confirmar acciones que descartan o eliminan contenido" },
  { category: "history", title: "Operaciones del historial", text: "Revertir o aplicar commits, avanzar una rama y abortar o saltar operaciones.", label: "Confirmar operaciones del historial" },
] as const;

function GraphPreview({ mode }: { mode: CommitGraphPreferences["colorMode"] }) {
  return (
    <svg className="graph-preview" width="132" height="46" viewBox="0 0 132 46" aria-hidden="true">
      <path d="M22 3 L22 42" stroke="var(--mlq-graph-1)" strokeWidth="2" fill="none" />
      {mode === "branch" ? (
        <path d="M94 3 L94 17 C94 28 22 20 22 30" stroke="var(--mlq-graph-2)" strokeWidth="2" fill="none" />
      ) : (
        <>
          <path d="M94 3 L94 17 C94 28 42 20 42 30" stroke="var(--mlq-graph-2)" strokeWidth="2" fill="none" />
          <path d="M42 30 C42 38 22 34 22 42" stroke="var(--mlq-graph-3)" strokeWidth="2" fill="none" />
          <circle cx="42" cy="17" r="3.5" fill="var(--mlq-graph-2)" />
        </>
      )}
      {mode === "branch" && <circle cx="94" cy="17" r="3.5" fill="var(--mlq-graph-2)" />}
      <circle cx="22" cy="30" r="3.5" fill="var(--mlq-graph-1)" />
    </svg>
  );
}

const LINE_STYLES: readonly [CommitGraphPreferences["lineStyle"], string][] = [
  ["curved", "Curvos"],
  ["straight", "Rectos"],
];

const DENSITIES: readonly [CommitGraphPreferences["density"], string][] = [
  ["compact", "Compacto"],
  ["comfortable", "Cómodo"],
  ["spacious", "Amplio"],
];

function SegmentedChoice<T extends string>(props: {
  legend: string;
  name: string;
  options: readonly [T, string][];
  value: T;
  onChange: (value: T) => void;
}) {
  return (
    <fieldset className="settings-segmented">
      <legend>{props.legend}</legend>
      {props.options.map(([value, label]) => (
        <label key={value} className={props.value === value ? "is-selected" : undefined}>
          <input type="radio" name={props.name} checked={props.value === value} onClick={() => props.onChange(value)} onChange={() => props.onChange(value)} />
          {label}
        </label>
      ))}
    </fieldset>
  );
}

function CommitGraphSettingsPanel() {
  const { preferences, update } = useGraphPreferences();
  return (
    <SettingsPanel
      eyebrow="Historial visual"
      heading="Gráfico de commits"
      value={preferences.colorMode === "lane" ? "Por carril" : "Por rama"}
      info={{ title: "Colores del historial", paragraphs: ["Los colores siguen la paleta del tema. Main/master y develop conservan prioridad en los tramos compartidos."] }}
      description="Ajusta los colores, conectores y espaciado del gráfico."
    >
      <fieldset className="settings-choices">
        <legend>Identidad de color</legend>
        <ChoiceCard type="radio" name="graph-color" title="Por rama" text="Conserva el color de cada línea; el historial compartido sigue la rama base." checked={preferences.colorMode === "branch"} onChange={() => update({ colorMode: "branch" })}>
          <GraphPreview mode="branch" />
        </ChoiceCard>
        <ChoiceCard type="radio" name="graph-color" title="Por carril" text="Asigna colores según el orden en que aparecen las líneas del historial." checked={preferences.colorMode === "lane"} onChange={() => update({ colorMode: "lane" })}>
          <GraphPreview mode="lane" />
        </ChoiceCard>
      </fieldset>
      <SegmentedChoice
        legend="Conectores"
        name="graph-lines"
        options={LINE_STYLES}
        value={preferences.lineStyle}
        onChange={(lineStyle) => update({ lineStyle })}
      />
      <SegmentedChoice
        legend="Espaciado"
        name="graph-density"
        options={DENSITIES}
        value={preferences.density}
        onChange={(density) => update({ density })}
      />
    </SettingsPanel>
  );
}

function ConfirmationsPanel() {
  const { preferences, setPreference } = useConfirmationPreferences();
  const count = CONFIRMATION_CARDS.filter((card) => preferences[card.category]).length;
  return (
    <SettingsPanel
      eyebrow="Avisos"
      heading="Confirmaciones"
      value={`${count} de 3 activadas`}
      info={{
        title: "Qué controla cada opción",
        paragraphs: [
          "Desactiva un grupo para ejecutar esas acciones sin el último diálogo de confirmación. Las operaciones remotas, los descartes y las acciones del historial se configuran por separado.",
          "Los avisos de errores y las confirmaciones que protegen ediciones sin guardar siempre se mantienen.",
        ],
      }}
      description="Elige qué acciones muestran un último aviso. Si desactivas una opción, esa acción continúa directamente."
    >
      <div className="settings-choices">
        {CONFIRMATION_CARDS.map((card) => (
          <ChoiceCard
            key={card.category}
            type="checkbox"
            title={card.title}
            text={card.text}
            ariaLabel={card.label}
            checked={preferences[card.category]}
            onChange={(checked) => setPreference(card.category, checked)}
          />
        ))}
      </div>
    </SettingsPanel>
  );
}

const INTERVALS: readonly { value: 0 | 1 | 5 | 15; label: string }[] = [
  { value: 0, label: "Desactivado" },
  { value: 1, label: "Cada minuto" },
  { value: 5, label: "Cada 5 minutos" },
  { value: 15, label: "Cada 15 minutos" },
];

function twoDigitTime(at: number): string {
  return new Intl.DateTimeFormat("es", { hour: "2-digit", minute: "2-digit" }).format(new Date(at));
}

export function GitSection({ values, onChange, autoFetch, onAutoFetchIntervalChosen, environmentSlot, mergeStrategySlot }: GitSectionProps) {
  const interval = values.autoFetchIntervalMinutes;
  return (
    <>
      {environmentSlot}
      <SettingsPanel
        eyebrow="Inicio"
        heading="Vista inicial"
        value={values.preferredRepositoryView === "changes" ? "Cambios" : "Historial"}
        info={{ title: "Cambiar de vista", paragraphs: ["Puedes alternar entre Historial y Cambios desde el sidebar o con Ctrl/Cmd + 1 y Ctrl/Cmd + 2."] }}
        description="Elige qué vista abrir al entrar a un repositorio."
      >
        <div className="settings-choices" role="radiogroup" aria-label="Vista inicial del repositorio">
          <ChoiceCard type="radio" name="initial-view" title="Historial" text="Commits, ramas y referencias." checked={values.preferredRepositoryView === "commits"} onChange={() => onChange({ preferredRepositoryView: "commits" })} />
          <ChoiceCard type="radio" name="initial-view" title="Cambios" text="Diferencias, preparación y commits." checked={values.preferredRepositoryView === "changes"} onChange={() => onChange({ preferredRepositoryView: "changes" })} />
        </div>
      </SettingsPanel>
      <SettingsPanel
        eyebrow="Archivos"
        heading="Vista de carpetas"
        value={values.compactFileTreePaths ? "Compacta" : "Completa"}
        info={{ title: "Cómo se agrupan las rutas", paragraphs: ["Se aplica a Cambios y a los archivos de cada commit. En modo compacto, las carpetas se separan cuando la ruta se bifurca."] }}
      >
        <div className="settings-choices" role="radiogroup" aria-label="Modo de presentación de carpetas">
          <ChoiceCard type="radio" name="folder-view" title="Árbol completo" text="Muestra cada carpeta en su propio nivel." checked={!values.compactFileTreePaths} onChange={() => onChange({ compactFileTreePaths: false })} />
          <ChoiceCard type="radio" name="folder-view" title="Rutas compactas" text="Combina carpetas con un solo hijo, como src/components." checked={values.compactFileTreePaths} onChange={() => onChange({ compactFileTreePaths: true })} />
        </div>
      </SettingsPanel>
      <SettingsPanel
        eyebrow="Commit"
        heading="Push automático"
        value={values.commitAndPushByDefault ? "Activado" : "Desactivado"}
        info={{ title: "Si el push falla", paragraphs: ["El commit local se conserva y puedes volver a intentar el push después. Si lo desactivas, el botón crea solo el commit local."] }}
      >
        <ChoiceCard type="checkbox" title="Hacer push después de crear un commit" text="Guarda el commit local y luego intenta enviarlo al remoto." checked={values.commitAndPushByDefault} onChange={(checked) => onChange({ commitAndPushByDefault: checked })} />
      </SettingsPanel>
      <SettingsPanel
        eyebrow="Historial"
        heading="Referencias"
        value={values.showCommitReferences ? "Todas" : "Ramas"}
        info={{ title: "Referencias de commits", paragraphs: ["Al abrir un commit, el panel de detalles siempre muestra todas sus referencias."] }}
      >
        <ChoiceCard type="checkbox" title="Mostrar todas las referencias" ariaLabel="Mostrar todas las referencias en el historial" text="Al desactivarlo, se ocultan los tags y las ramas aparecen solo en sus commits más recientes." checked={values.showCommitReferences} onChange={(checked) => onChange({ showCommitReferences: checked })} />
      </SettingsPanel>
      <ConfirmationsPanel />
      <CommitGraphSettingsPanel />
      {mergeStrategySlot}
      <SettingsPanel
        eyebrow="Remoto"
        heading="Fetch automático"
        value={interval === 0 ? "Desactivado" : `Cada ${interval} min`}
        info={{
          title: "Conexión y alcance",
          paragraphs: [
            "Se ejecuta mientras Tarnwick está visible y hay un repositorio abierto con remotos. Fetch actualiza referencias, pero no modifica los archivos locales.",
            "Los remotos HTTPS de GitLab y Bitbucket pueden usar la sesión guardada; los demás remotos usan las credenciales configuradas para Git. Pull siempre usa el Git del sistema.",
          ],
        }}
        description="Actualiza ramas remotas sin integrar cambios en tus archivos."
      >
        <label className="settings-select">
          <span>Frecuencia</span>
          <select
            aria-label="Frecuencia de Fetch automático"
            value={interval}
            onChange={(event) => {
              const value = Number(event.target.value);
              if (value === 0 || value === 1 || value === 5 || value === 15) {
                onChange({ autoFetchIntervalMinutes: value });
                onAutoFetchIntervalChosen();
              }
            }}
          >
            {INTERVALS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        {interval > 0 &&
          (autoFetch.error ? (
            <p className="settings-status is-error" role="alert">
              Falló el último Fetch automático: {autoFetch.error}
            </p>
          ) : autoFetch.lastSuccessAt !== null ? (
            <p className="settings-status">Último Fetch: {twoDigitTime(autoFetch.lastSuccessAt)}.</p>
          ) : (
            <p className="settings-status">Esperando el primer Fetch automático.</p>
          ))}
      </SettingsPanel>
    </>
  );
}
