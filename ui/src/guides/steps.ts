import type { MascotScene } from "../shared/mascot";

export type TourStepId = "home" | "setup" | "repository" | "branch" | "branches" | "history" | "changes" | "commit";

/** One stop of the interactive tour: the control it points at and what the card says. */
export interface TourStep {
  id: TourStepId;
  /** The `data-tour` value of the element pointed at. */
  target: string;
  scene: MascotScene;
  eyebrow: string;
  title: string;
  description: string;
  nextLabel?: string;
}

export const TOUR_STEPS: readonly TourStep[] = [
  {
    id: "home",
    target: "home-open",
    scene: "greeting",
    eyebrow: "PANTALLA INICIAL",
    title: "Empieza por tu repositorio",
    description: "Abre una carpeta Git que ya tengas. También puedes clonar un proyecto remoto o crear uno nuevo; primero te mostramos esas opciones.",
    nextLabel: "Ver opciones",
  },
  {
    id: "setup",
    target: "setup-options",
    scene: "cloning",
    eyebrow: "ABRIR · CLONAR · CREAR",
    title: "Elige cómo empezar",
    description: "Puedes abrir una carpeta local, clonar desde GitHub, GitLab o Bitbucket, o crear un repositorio. Elige una opción para continuar el recorrido.",
  },
  {
    id: "repository",
    target: "repository-toolbar",
    scene: "greeting",
    eyebrow: "TU WORKSPACE",
    title: "Identifica el repositorio",
    description: "En esta barra ves qué repositorio está activo. Si trabajas con varias pestañas, este contexto te ayuda a confirmar dónde estás antes de actuar.",
  },
  {
    id: "branch",
    target: "branch-toolbar",
    scene: "branch",
    eyebrow: "RAMAS",
    title: "Confirma en qué rama estás",
    description: "Este selector muestra la rama activa del repositorio. Antes de confirmar cambios, comprueba que estás trabajando en la rama correcta.",
  },
  {
    id: "branches",
    target: "branch-tools",
    scene: "branch",
    eyebrow: "GESTIÓN DE RAMAS",
    title: "Crea o cambia de rama",
    description: "Desde «Ramas» puedes revisar las ramas locales, crear una nueva o cambiar a otra. El recorrido solo te lo muestra: no hará ningún cambio.",
  },
  {
    id: "history",
    target: "history-view",
    scene: "branch",
    eyebrow: "HISTORIAL",
    title: "Revisa lo que ya se guardó",
    description: "El historial ordena los commits del repositorio y permite inspeccionar qué archivos cambió cada uno. Los cambios sin commit se muestran aparte.",
  },
  {
    id: "changes",
    target: "changes-view",
    scene: "cloning",
    eyebrow: "CAMBIOS",
    title: "Decide qué incluir",
    description: "Compara los archivos modificados. «Sin preparar» todavía no entra al commit; «Preparados» sí. Preparar un archivo es una decisión separada de crear el commit.",
  },
  {
    id: "commit",
    target: "commit-box",
    scene: "commit",
    eyebrow: "COMMIT LOCAL",
    title: "Guarda un avance con contexto",
    description: "Escribe un mensaje claro y crea el commit cuando estés listo. El commit se guarda localmente; para compartirlo con el remoto se usa Push.",
    nextLabel: "Terminar recorrido",
  },
];

/** The steps the tour walks: all of them, or without the two of the home view. */
export function tourSequence(withHome: boolean): readonly TourStep[] {
  return withHome ? TOUR_STEPS : TOUR_STEPS.slice(2);
}

/** The steps whose card offers going back. */
export const BACK_STEPS: ReadonlySet<TourStepId> = new Set(["branch", "branches", "history", "changes", "commit"]);

/** One step of the quick guide. */
export interface GuideStep {
  id: "open" | "changes" | "commit";
  number: string;
  scene: MascotScene;
  eyebrow: string;
  title: string;
  description: string;
  tipTitle: string;
  tip: string;
  caption: string;
}

export const GUIDE_STEPS: readonly GuideStep[] = [
  {
    id: "open",
    number: "01",
    scene: "cloning",
    eyebrow: "ABRE TU PROYECTO",
    title: "Tu repositorio, listo para trabajar.",
    description: "Abre una carpeta Git que ya tienes o clona un repositorio de GitHub, GitLab o Bitbucket. Tarnwick trabaja sobre la copia local de tu equipo.",
    tipTitle: "¿Es tu primera vez?",
    tip: "Empieza con «Abrir repositorio» o elige «Clonar» para descargar uno remoto.",
    caption: "Abrir una carpeta · clonar desde un proveedor",
  },
  {
    id: "changes",
    number: "02",
    scene: "branch",
    eyebrow: "UBÍCATE EN GIT",
    title: "Mira qué cambió antes de guardarlo.",
    description: "Revisa el historial y la rama activa. En Cambios puedes inspeccionar cada diferencia y elegir qué archivos preparar para el siguiente commit.",
    tipTitle: "Dos estados, dos decisiones",
    tip: "«Sin preparar» aún no entra al commit. «Preparados» sí se incluirá.",
    caption: "Historial · ramas · cambios preparados",
  },
  {
    id: "commit",
    number: "03",
    scene: "commit",
    eyebrow: "GUARDA TU PROGRESO",
    title: "Crea un commit con un mensaje claro.",
    description: "Prepara los archivos elegidos, escribe qué cambiaste y crea el commit. Si todavía no configuraste tu identidad, puedes definir nombre y correo en Ajustes → Identidad.",
    tipTitle: "Tu commit empieza en local",
    tip: "Para compartirlo con el proveedor remoto, usa Push. Crear un commit no equivale a publicarlo.",
    caption: "Preparar · describir · crear commit",
  },
];
