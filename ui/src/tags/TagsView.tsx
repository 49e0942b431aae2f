import { TagForm } from "./TagForm";
import { TagMenu, TagRows, TagSkeletonRows, useTagMenu, type TagListHost } from "./TagRows";
import { useTagActions } from "./useTagActions";
import { useTagTarget } from "./useTagTarget";
import { useState } from "react";
import "./tags.css";

export interface TagsViewProps extends TagListHost {
  branchText: string;
}

/** The workspace's Tags view: annotated tags on HEAD and the list, without search. */
export function TagsView(props: TagsViewProps) {
  const actions = useTagActions(props);
  const { menu, openMenu, closeMenu } = useTagMenu();
  const [created, setCreated] = useState(0);
  const resolved = useTagTarget(props.repoPath, null, true, created);
  const count = props.tags.length;

  return (
    <section className="tags-view" aria-labelledby="tags-view-title">
      <header>
        <p className="settings-eyebrow">Versiones locales</p>
        <h2 id="tags-view-title">Tags</h2>
        <p>Marca versiones importantes sin salir de tu repositorio local.</p>
        <span className="tags-view-count">{count === 1 ? "1 tag" : `${count} tags`}</span>
      </header>
      <TagForm
        selection={null}
        mode="annotated"
        resolved={resolved}
        branchText={props.branchText}
        actions={actions}
        loading={props.loading}
        onCreated={() => setCreated((value) => value + 1)}
      />
      <p className="tags-view-hint">Los cambios sin commit no se incluyen. Sube al remoto principal con «Subir»; los tres puntos reúnen las demás acciones.</p>
      <ul className="tag-list" aria-label="Tags locales">
        {props.firstLoad ? (
          <TagSkeletonRows />
        ) : count === 0 ? (
          <li className="tag-list-empty">No hay etiquetas locales creadas.</li>
        ) : (
          <TagRows {...props} actions={actions} quickActions openMenu={openMenu} />
        )}
      </ul>
      <TagMenu {...props} actions={actions} quickActions menu={menu} onClose={closeMenu} />
    </section>
  );
}
