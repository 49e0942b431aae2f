import "./identity.css";

export { CommitIdentitySettings } from "./CommitIdentitySettings";
export type { CommitIdentitySettingsProps } from "./CommitIdentitySettings";
