export { useBranchArea } from "./useBranchArea";
export type { BranchArea, BranchAreaInput } from "./useBranchArea";
export type { BranchChange } from "./branchActions";
export type { BranchFlows } from "./branchMenus";
