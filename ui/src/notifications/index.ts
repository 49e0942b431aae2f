import "./notifications.css";

export { NotificationCenter } from "./NotificationCenter";
export { NotificationIsland } from "./NotificationIsland";
export { useNotifications } from "./useNotifications";
export type { FailureFollowUp, Notifications } from "./useNotifications";
export type { NotificationEntry } from "./centre";
export { createFailureReporter, reportUnreadableLocalData, SAVE_FAILURE_TITLE } from "./localData";
export type { LocalDataKind } from "./localData";
