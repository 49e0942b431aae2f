export { TagDialog } from "./TagDialog";
export type { TagDialogProps } from "./TagDialog";
export { TagSidebarList } from "./TagSidebarList";
export type { TagSidebarListProps } from "./TagSidebarList";
export { TagsView } from "./TagsView";
export type { TagsViewProps } from "./TagsView";
export { filterTags, primaryRemote, tagNameProblem, type TagMode, type TagSelection } from "./tagRules";
