import { IconCloudUpload, IconDots } from "@tabler/icons-react";
import { useState } from "react";
import type { GitTag } from "../shared/backend/clients/tags";
import { copyCommitHash } from "../shared/commits/copy";
import { ContextMenu, type ContextMenuItem } from "../shared/menu/ContextMenu";
import type { ShowMessage } from "../shared/notify";
import type { GitRemote } from "../shared/repository";
import { menuRemotes, primaryRemote, tagMenuSubtitle, tagRowDetail, tagRowTooltip } from "./tagRules";
import { pushKey, type TagActions, type TagActionsHost } from "./useTagActions";

export interface TagRowsProps {
  tags: readonly GitTag[];
  /** Opens the tag menu, which the place showing the rows keeps (see `useTagMenu`). */
  openMenu: (menu: OpenTagMenu) => void;
  remotes: readonly GitRemote[];
  actions: TagActions;
  /** The repository's lists are being read. */
  loading: boolean;
  /** A fetch, pull or push runs. */
  syncRunning: boolean;
  /** The rows carry "Subir a {primary}" (dialog and view); the sidebar's do not. */
  quickActions: boolean;
  showMessage: ShowMessage;
  /** Opens the remote creation (offered when there is no remote). */
  onConfigureRemote?: () => void;
  /** Whether the loaded history holds that commit, and how to show it. */
  hasCommit?: (hash: string) => boolean;
  onGoToCommit?: (hash: string) => void;
}

/** What every place that lists tags takes: the rows' inputs and the tag actions' host. */
export type TagListHost = Omit<TagRowsProps, "actions" | "quickActions" | "openMenu"> &
  TagActionsHost & {
    /** The repository's first reading has not answered yet. */
    firstLoad: boolean;
  };

export interface OpenTagMenu {
  tag: GitTag;
  x: number;
  y: number;
}

/**
 * The open tag menu of one place that lists tags. It lives with that place, not with its rows:
 * a reading of the lists may show placeholder rows or none for a moment (a tag list that could
 * not be read), and a menu the user opened stays open through it.
 */
export function useTagMenu() {
  const [menu, setMenu] = useState<OpenTagMenu | null>(null);
  return { menu, openMenu: setMenu, closeMenu: () => setMenu(null) };
}

const blockedTools = (props: Pick<TagRowsProps, "actions" | "loading">) => props.actions.actionKey !== null || props.loading;
const blockedPushes = (props: Pick<TagRowsProps, "actions" | "loading" | "syncRunning">) => blockedTools(props) || props.syncRunning;

export type TagMenuProps = Omit<TagRowsProps, "tags" | "openMenu"> & {
  menu: OpenTagMenu | null;
  onClose: () => void;
};

/** The "Tag local" menu of a tag, when one is open. */
export function TagMenu(props: TagMenuProps) {
  const { actions, remotes, quickActions, menu } = props;
  if (menu === null) return null;
  const toolBlocked = blockedTools(props);
  const pushBlocked = blockedPushes(props);

  const menuItems = (tag: GitTag): ContextMenuItem[] => {
    const items: ContextMenuItem[] =
      remotes.length > 0
        ? menuRemotes(remotes, quickActions).map((remote) => ({
            label: `Subir a ${remote}`,
            disabled: pushBlocked,
            action: () => void actions.push(tag, remote),
          }))
        : [{ label: "Configurar remoto…", disabled: !props.onConfigureRemote, action: props.onConfigureRemote }];
    items.push({ label: "Copiar SHA del commit", action: () => void copyCommitHash(tag.commitHash, props.showMessage) });
    if (props.onGoToCommit && props.hasCommit?.(tag.commitHash)) {
      const go = props.onGoToCommit;
      items.push({ label: "Ir al commit asociado", separatorBefore: true, action: () => go(tag.commitHash) });
    }
    items.push({ label: "Eliminar tag local", danger: true, separatorBefore: true, disabled: toolBlocked, action: () => void actions.remove(tag) });
    return items;
  };

  return (
    <ContextMenu label="Tag local" subtitle={tagMenuSubtitle(menu.tag)} x={menu.x} y={menu.y} items={menuItems(menu.tag)} onClose={props.onClose} />
  );
}

/** The tag rows (list items) with their "Más acciones" button and, in the dialog and view, the push button. */
export function TagRows(props: TagRowsProps) {
  const { actions, remotes, quickActions, openMenu } = props;
  const toolBlocked = blockedTools(props);
  const pushBlocked = blockedPushes(props);
  const primary = quickActions ? primaryRemote(remotes) : null;

  return (
    <>
      {props.tags.map((tag) => {
        const pushing = primary !== null && actions.actionKey === pushKey(tag.name, primary);
        return (
          <li
            key={tag.name}
            className="tag-row"
            data-tag={tag.name}
            onContextMenu={(event) => {
              event.preventDefault();
              openMenu({ tag, x: event.clientX, y: event.clientY });
            }}
          >
            <span className="tag-row-text">
              <span className="tag-row-name">{tag.name}</span>
              <span className="tag-row-detail" title={tagRowTooltip(tag)}>
                {tagRowDetail(tag)}
              </span>
            </span>
            {primary !== null && (
              <button
                type="button"
                className="tag-row-push"
                title={`Subir ${tag.name} a ${primary}`}
                aria-label={`Subir el tag ${tag.name} a ${primary}`}
                disabled={pushBlocked}
                onClick={() => void actions.push(tag, primary)}
              >
                <IconCloudUpload size={13} aria-hidden="true" />
                {pushing ? "Subiendo…" : `Subir a ${primary}`}
              </button>
            )}
            <button
              type="button"
              className="icon-button tag-row-more"
              aria-label={`Más acciones para ${tag.name}`}
              title="Más acciones"
              disabled={toolBlocked}
              onClick={(event) => {
                const box = event.currentTarget.getBoundingClientRect();
                openMenu({ tag, x: box.left, y: box.bottom + 4 });
              }}
            >
              <IconDots size={14} aria-hidden="true" />
            </button>
          </li>
        );
      })}
    </>
  );
}

/** Three placeholder rows while the first list is read. */
export function TagSkeletonRows() {
  return (
    <>
      {[0, 1, 2].map((index) => (
        <li key={index} className="tag-row is-skeleton" aria-hidden="true" />
      ))}
    </>
  );
}
