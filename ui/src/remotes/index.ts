import "./remotes.css";

export { RemoteScreens } from "./RemoteScreens";
export type { RemoteScreensProps } from "./RemoteScreens";
