import "./confirm.css";

export { ConfirmProvider, useConfirmAction, useConfirmationPreferences } from "./ConfirmProvider";
export type { ConfirmAction, ConfirmRequest } from "./ConfirmProvider";
export * from "./preferences";
