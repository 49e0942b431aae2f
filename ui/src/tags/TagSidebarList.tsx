import { TagMenu, TagRows, TagSkeletonRows, useTagMenu, type TagListHost } from "./TagRows";
import { useTagActions } from "./useTagActions";
import "./tags.css";

export type TagSidebarListProps = TagListHost;

/** The rows of the sidebar's "Tags" section; their menus offer every remote. */
export function TagSidebarList(props: TagSidebarListProps) {
  const actions = useTagActions(props);
  const { menu, openMenu, closeMenu } = useTagMenu();
  return (
    <>
      {props.firstLoad ? (
        <TagSkeletonRows />
      ) : props.tags.length === 0 ? (
        <li className="sidebar-empty">No hay tags locales.</li>
      ) : (
        <TagRows {...props} actions={actions} quickActions={false} openMenu={openMenu} />
      )}
      <TagMenu {...props} actions={actions} quickActions={false} menu={menu} onClose={closeMenu} />
    </>
  );
}
