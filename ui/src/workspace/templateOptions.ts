// The choices of initial files offered when a repository is created. The keys are the
// backend's template keys; the empty value means "no file".

export interface TemplateOption {
  value: string;
  label: string;
}

export const gitignoreTemplateOptions: readonly TemplateOption[] = [
  { value: "", label: "No crear .gitignore" },
  { value: "node", label: "Node.js" },
  { value: "python", label: "Python" },
  { value: "rust", label: "Rust" },
  { value: "java", label: "Java" },
  { value: "dotnet", label: ".NET" },
  { value: "go", label: "Go" },
  { value: "android", label: "Android" },
  { value: "macos", label: "macOS" },
  { value: "windows", label: "Windows" },
];

export const licenseTemplateOptions: readonly TemplateOption[] = [
  { value: "", label: "No agregar licencia" },
  { value: "mit", label: "MIT License" },
  { value: "apache-2.0", label: "Apache License 2.0" },
  { value: "bsd-3-clause", label: 'BSD 3-Clause "New" or "Revised" License' },
];
