import { IconCircleCheck, IconSearch, IconX } from "@tabler/icons-react";
import { useMemo, useState } from "react";
import Markdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import source from "./manual.md?raw";
import { filterManual, parseManual, shownArticle, type ManualCategory } from "./parseManual";
import "./manual.css";

const components: Components = {
  // Pictures come from the application's own assets; a missing one leaves its text.
  img: ({ src, alt }) => <img className="manual-image" src={typeof src === "string" ? src : undefined} alt={alt ?? ""} />,
};

/** The built-in manual: topics by category, a search over their text and the chosen topic. */
export function UserManual({ document = source }: { document?: string }) {
  const categories = useMemo<ManualCategory[]>(() => parseManual(document), [document]);
  const [query, setQuery] = useState("");
  const [chosenId, setChosenId] = useState<string | null>(null);
  const filtered = useMemo(() => filterManual(categories, query), [categories, query]);
  const shown = shownArticle(filtered, chosenId);
  const count = filtered.reduce((total, category) => total + category.articles.length, 0);

  return (
    <section className="settings-panel user-manual" aria-labelledby="user-manual-title">
      <header className="user-manual-head">
        <div>
          <p className="settings-eyebrow">AYUDA DE TARNWICK</p>
          <h2 id="user-manual-title">Manual de usuario</h2>
          <p className="settings-panel-description">Busca una tarea o elige un tema para ver los pasos.</p>
        </div>
        <span className="user-manual-badge">
          <IconCircleCheck size={15} aria-hidden="true" /> Disponible sin conexión
        </span>
      </header>

      <div className="user-manual-search">
        <label className="user-manual-field">
          <IconSearch size={15} aria-hidden="true" />
          <input
            type="search"
            value={query}
            placeholder="Buscar en el manual…"
            aria-label="Buscar en el manual"
            autoComplete="off"
            onChange={(event) => setQuery(event.target.value)}
          />
          {query !== "" && (
            <button type="button" className="user-manual-clear" aria-label="Limpiar búsqueda" title="Limpiar búsqueda" onClick={() => setQuery("")}>
              <IconX size={14} aria-hidden="true" />
            </button>
          )}
        </label>
        <span className="user-manual-count">{count === 1 ? "1 tema" : `${count} temas`}</span>
      </div>

      <div className="user-manual-columns">
        <nav className="user-manual-topics" aria-label="Temas del manual">
          {filtered.length === 0 ? (
            <p className="user-manual-empty">No hay temas que coincidan con «{query.trim()}».</p>
          ) : (
            filtered.map((category) => (
              <div key={category.title} className="user-manual-category">
                <p className="user-manual-category-title">{category.title.toLocaleUpperCase()}</p>
                {category.articles.map((article) => (
                  <button
                    key={article.id}
                    type="button"
                    className={article.id === shown?.id ? "is-current" : undefined}
                    aria-current={article.id === shown?.id ? "true" : undefined}
                    onClick={() => setChosenId(article.id)}
                  >
                    {article.title}
                  </button>
                ))}
              </div>
            ))
          )}
        </nav>
        <article className="user-manual-article">
          {shown ? (
            <>
              <p className="settings-eyebrow">{shown.category}</p>
              <h3>{shown.title}</h3>
              <div className="user-manual-body">
                <Markdown remarkPlugins={[remarkGfm]} skipHtml components={components}>
                  {shown.markdown}
                </Markdown>
              </div>
            </>
          ) : (
            <p className="user-manual-none">
              <IconSearch size={22} aria-hidden="true" />
              Prueba con otra palabra, como «commit», «rama» o «Push».
            </p>
          )}
        </article>
      </div>
    </section>
  );
}

export default UserManual;
