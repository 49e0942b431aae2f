import { IconInfoCircle, IconTag, IconX } from "@tabler/icons-react";
import { useEffect, useRef, useState } from "react";
import { DialogFailure, useDialogNotices } from "../shared/dialogFailure";
import { keepTabInside } from "../shared/focusTrap";
import { TagForm } from "./TagForm";
import { TagMenu, TagRows, TagSkeletonRows, useTagMenu, type TagListHost } from "./TagRows";
import { filterTags, TIP_CLOSING, tagTipText, type TagMode, type TagSelection } from "./tagRules";
import { useTagActions } from "./useTagActions";
import { useTagTarget } from "./useTagTarget";
import "./tags.css";

export interface TagDialogProps extends TagListHost {
  branchText: string;
  selection: TagSelection;
  mode: TagMode;
  /** Closes the dialog (and drops the selection). */
  onClose: () => void;
  /** Drops the selection: the dialog goes on with an annotated tag on HEAD. */
  onClearSelection: () => void;
}

const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** "Tags": creates a tag on HEAD, a branch's tip or a commit, and lists the tags with a search. */
export function TagDialog(props: TagDialogProps) {
  const { selection, mode, onClose } = props;
  // The dialog stays open when a creation, a deletion or a push fails: it says why inside itself.
  const notices = useDialogNotices(true, props.showMessage, props.showProgress);
  const host = { ...props, showMessage: notices.showMessage, showProgress: notices.showProgress };
  const actions = useTagActions(host);
  const { menu, openMenu, closeMenu } = useTagMenu();
  const [search, setSearch] = useState("");
  const [created, setCreated] = useState(0);
  const resolved = useTagTarget(props.repoPath, selection, true, created);
  const dialog = useRef<HTMLDivElement>(null);
  const shown = filterTags(props.tags, search);
  const needle = search.trim();

  useEffect(() => {
    dialog.current?.querySelector<HTMLInputElement>("input")?.focus();
  }, []);

  return (
    <div className="tag-dialog-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div
        ref={dialog}
        className="tag-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="tag-dialog-title"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            onClose();
            return;
          }
          keepTabInside(event, dialog.current, FOCUSABLE);
        }}
      >
        <header className="tag-dialog-header">
          <span className="tag-dialog-icon">
            <IconTag size={18} aria-hidden="true" />
          </span>
          <h2 id="tag-dialog-title">{selection ? "Crear tag" : "Tags"}</h2>
          <button type="button" className="icon-button" aria-label="Cerrar tags" title="Cerrar tags" onClick={onClose}>
            <IconX size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="tag-dialog-body">
          <aside className="tag-tip" aria-label="Tags ligeros y anotados">
            <IconInfoCircle size={15} aria-hidden="true" />
            <div>
              <strong>Tags ligeros y anotados</strong>
              <p>{tagTipText(selection, mode)}</p>
              <p>{TIP_CLOSING}</p>
            </div>
          </aside>
          <TagForm
            key={JSON.stringify([selection, mode])}
            selection={selection}
            mode={mode}
            resolved={resolved}
            branchText={props.branchText}
            actions={actions}
            loading={props.loading}
            onCreated={() => {
              props.onClearSelection();
              setCreated((count) => count + 1);
            }}
          />
          <DialogFailure notice={notices.notice} />
          <div className="tag-search">
            <input
              type="search"
              value={search}
              placeholder="Buscar tags…"
              aria-label="Buscar tags por nombre, SHA o fecha"
              onChange={(event) => setSearch(event.target.value)}
            />
            {!props.loading && props.tags.length > 0 && (
              <span className="tag-search-count">
                {shown.length} de {props.tags.length}
              </span>
            )}
          </div>
          <ul className="tag-list" aria-label="Tags locales">
            {props.firstLoad ? (
              <TagSkeletonRows />
            ) : shown.length === 0 ? (
              <li className="tag-list-empty">{needle !== "" && props.tags.length > 0 ? `No hay tags que coincidan con “${needle}”.` : "No hay etiquetas locales creadas."}</li>
            ) : (
              <TagRows {...host} tags={shown} actions={actions} quickActions openMenu={openMenu} />
            )}
          </ul>
          <TagMenu {...host} actions={actions} quickActions menu={menu} onClose={closeMenu} />
        </div>
      </div>
    </div>
  );
}
