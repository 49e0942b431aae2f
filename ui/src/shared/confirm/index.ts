import "./confirm.css";

export { ConfirmLayer, ConfirmProvider, useConfirmAction, useConfirmationPreferences } from "./ConfirmProvider";
export type { ConfirmAction, ConfirmRequest } from "./ConfirmProvider";
export * from "./preferences";
