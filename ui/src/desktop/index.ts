import "./desktop.css";

export { ExternalEditorPanel } from "./ExternalEditorPanel";
export { GitEnginePanel } from "./GitEnginePanel";
export { gitEngineStore, type GitEngineState } from "./gitEngineState";
export { loadPreferredEditor, NO_PREFERRED_EDITOR, openRepositoryWithPreferredEditor, savePreferredEditor } from "./preferredEditor";
