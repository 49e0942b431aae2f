export type SettingsSectionId = "profiles" | "integrations" | "appearance" | "git" | "tools" | "updates" | "help";

export interface SettingsSection {
  id: SettingsSectionId;
  label: string;
  eyebrow: string;
  title: string;
  description: string;
}

export const settingsSections: readonly SettingsSection[] = [
  { id: "profiles", label: "Identidad", eyebrow: "Cuenta e identidad", title: "Identidad", description: "Define el nombre y correo que firmarán tus commits." },
  { id: "integrations", label: "Integraciones", eyebrow: "Cuenta y colaboración", title: "Integraciones", description: "Conecta y administra tus cuentas de GitHub, GitLab y Bitbucket." },
  { id: "appearance", label: "Apariencia", eyebrow: "Personalización local", title: "Apariencia", description: "Personaliza los colores, las fuentes y la escala de la interfaz." },
  { id: "git", label: "Git", eyebrow: "Preferencias de Git", title: "Git", description: "Controla cómo Tarnwick actualiza y representa los cambios de tus repositorios." },
  { id: "tools", label: "Herramientas", eyebrow: "Entorno de desarrollo", title: "Herramientas", description: "Elige dónde abrir tus repositorios y qué consola usar en la terminal integrada." },
  { id: "updates", label: "Actualizaciones", eyebrow: "Tarnwick Desktop", title: "Actualizaciones", description: "Mantén Tarnwick al día sin salir de la aplicación." },
  { id: "help", label: "Guías", eyebrow: "Ayuda", title: "Guías de Tarnwick", description: "Consulta el manual o vuelve a abrir las guías de inicio." },
];

export const settingsGroups: readonly { label: string; ids: readonly SettingsSectionId[] }[] = [
  { label: "Cuenta y colaboración", ids: ["profiles", "integrations"] },
  { label: "Preferencias", ids: ["appearance", "git", "tools", "updates"] },
  { label: "Ayuda", ids: ["help"] },
];
