import type { GitTag } from "../shared/backend/clients/tags";
import type { ShowMessage, ShowProgress } from "../shared/notify";
import type { GitRemote } from "../shared/repository";
import { TagRows, TagSkeletonRows } from "./TagRows";
import { useTagActions } from "./useTagActions";
import "./tags.css";

export interface TagSidebarListProps {
  repoPath: string;
  tags: readonly GitTag[];
  remotes: readonly GitRemote[];
  firstLoad: boolean;
  loading: boolean;
  syncRunning: boolean;
  showMessage: ShowMessage;
  showProgress: ShowProgress;
  reloadTags: () => Promise<unknown>;
  pushTag?: (tag: { name: string; shortHash: string }, remote: string) => Promise<void>;
  pushMarker?: string | null;
  onConfigureRemote?: () => void;
  hasCommit?: (hash: string) => boolean;
  onGoToCommit?: (hash: string) => void;
}

/** The rows of the sidebar's "Tags" section; their menus offer every remote. */
export function TagSidebarList(props: TagSidebarListProps) {
  const actions = useTagActions(props);
  if (props.firstLoad) return <TagSkeletonRows />;
  if (props.tags.length === 0) return <li className="sidebar-empty">No hay tags locales.</li>;
  return <TagRows {...props} actions={actions} quickActions={false} />;
}
