/** One topic of the manual: the text under a level-3 heading. */
export interface ManualArticle {
  id: string;
  category: string;
  title: string;
  markdown: string;
}

/** A level-2 heading of the manual with its topics in document order. */
export interface ManualCategory {
  title: string;
  articles: ManualArticle[];
}

/**
 * Cuts the manual into categories ("## ") and topics ("### "). Text outside a
 * topic is not shown; categories without topics are dropped.
 */
export function parseManual(source: string): ManualCategory[] {
  const categories: ManualCategory[] = [];
  let category: ManualCategory | null = null;
  let open: { title: string; lines: string[] } | null = null;

  const close = () => {
    if (open && category && open.title) {
      category.articles.push({
        id: `${category.title}:${open.title}`,
        category: category.title,
        title: open.title,
        markdown: open.lines.join("\n").trim(),
      });
    }
    open = null;
  };

  for (const line of source.replace(/\r\n/g, "\n").split("\n")) {
    if (line.startsWith("## ")) {
      close();
      category = { title: line.slice(3).trim(), articles: [] };
      categories.push(category);
    } else if (line.startsWith("### ")) {
      close();
      open = { title: line.slice(4).trim(), lines: [] };
    } else if (open) {
      (open as { lines: string[] }).lines.push(line);
    }
  }
  close();
  return categories.filter((entry) => entry.title !== "" && entry.articles.length > 0);
}

/** Folds text for a search that ignores accents and case ("Guía" matches "guia"). */
export function foldForSearch(text: string): string {
  return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLocaleLowerCase();
}

/** The categories and topics whose text contains the search text. */
export function filterManual(categories: ManualCategory[], query: string): ManualCategory[] {
  const needle = foldForSearch(query.trim());
  if (!needle) return categories;
  return categories
    .map((category) => ({
      title: category.title,
      articles: category.articles.filter((article) => foldForSearch(`${article.category} ${article.title} ${article.markdown}`).includes(needle)),
    }))
    .filter((category) => category.articles.length > 0);
}

/** The chosen topic when the filter keeps it, else the first kept one. */
export function shownArticle(categories: ManualCategory[], chosenId: string | null): ManualArticle | null {
  const all = categories.flatMap((category) => category.articles);
  return all.find((article) => article.id === chosenId) ?? all[0] ?? null;
}
