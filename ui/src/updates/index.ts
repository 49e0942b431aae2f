export { UpdatesSection } from "./UpdatesSection";
export { useUpdateToast } from "./useUpdateToast";
export { useAppUpdater, type AppUpdater, type UpdatePhase } from "./useAppUpdater";
