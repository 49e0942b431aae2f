import "./desktop.css";

export { ExternalEditorPanel } from "./ExternalEditorPanel";
export { GitEnginePanel } from "./GitEnginePanel";
export { gitEngineStore, type GitEngineState } from "./gitEngineState";
export { loadPreferredEditor, openRepositoryWithPreferredEditor, savePreferredEditor } from "./preferredEditor";
