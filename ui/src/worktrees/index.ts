import "./worktrees.css";

export { WorktreeManager } from "./WorktreeManager";
export type { WorktreeManagerProps } from "./WorktreeManager";
export type { WorktreeSession } from "./useWorktreeFlows";
export type { PreferredCommit } from "./worktreeForm";
export { WorktreeSidebarList, worktreeSidebarLabel } from "./WorktreeSidebarList";
