// The names of the screens the main window lays over the workspace. Every
// place that opens one (command bar, sidebar, palette, notifications) uses
// these names.

/** The managers of the repository's references and side areas. */
export const MANAGER_SCREENS = ["branches", "remotes", "worktrees", "stashes", "tags", "pull-requests"] as const;
export type ManagerScreen = (typeof MANAGER_SCREENS)[number];

/** Every layer the window shows above the workspace: the managers and the other screens. */
export type OverlayScreen =
  | ManagerScreen
  | "settings"
  | "conflict"
  | "diff"
  | "remote-create"
  | "pull-request-create"
  | "comparison";
