import type { useNotifications } from "../notifications";
import type { createExternalLinkOpener } from "../shared/links";
import { ContextMenu } from "../shared/menu/ContextMenu";
import { repositoryMenuItems, useRemoteLinks } from "../shared/menu/repositoryMenu";
import type { RepositoryTab } from "../shared/repository";

/** The menu of a repository tab: the repository's actions and the closing of tabs. */
export function TabMenu(props: {
  tab: RepositoryTab;
  x: number;
  y: number;
  tabs: readonly RepositoryTab[];
  onClose: () => void;
  onCloseTab: (tab: RepositoryTab) => void;
  onCloseOthers: (tab: RepositoryTab) => void;
  onCloseRight: (tab: RepositoryTab) => void;
  showMessage: ReturnType<typeof useNotifications>["showMessage"];
  openExternalLink: ReturnType<typeof createExternalLinkOpener>;
  onOpenTools: () => void;
}) {
  const { tab, tabs } = props;
  const links = useRemoteLinks(tab.root);
  const index = tabs.findIndex((candidate) => candidate.root === tab.root);
  const items = [
    ...repositoryMenuItems({
      repoPath: tab.root,
      links,
      showMessage: props.showMessage,
      openExternalLink: props.openExternalLink,
      openToolsSettings: props.onOpenTools,
      variant: "tab",
    }),
    { label: "Cerrar pestaña", separatorBefore: true, action: () => props.onCloseTab(tab) },
    { label: "Cerrar las otras pestañas", disabled: tabs.length <= 1, action: () => props.onCloseOthers(tab) },
    { label: "Cerrar las pestañas a la derecha", disabled: index === tabs.length - 1, action: () => props.onCloseRight(tab) },
  ];
  return (
    <ContextMenu
      label="Opciones del repositorio"
      subtitle={tab.name}
      x={props.x}
      y={props.y}
      items={items}
      onClose={props.onClose}
      closeOnOutsideClick
    />
  );
}
