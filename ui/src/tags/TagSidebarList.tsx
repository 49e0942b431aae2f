import { TagRows, TagSkeletonRows, type TagListHost } from "./TagRows";
import { useTagActions } from "./useTagActions";
import "./tags.css";

export type TagSidebarListProps = TagListHost;

/** The rows of the sidebar's "Tags" section; their menus offer every remote. */
export function TagSidebarList(props: TagSidebarListProps) {
  const actions = useTagActions(props);
  if (props.firstLoad) return <TagSkeletonRows />;
  if (props.tags.length === 0) return <li className="sidebar-empty">No hay tags locales.</li>;
  return <TagRows {...props} actions={actions} quickActions={false} />;
}
