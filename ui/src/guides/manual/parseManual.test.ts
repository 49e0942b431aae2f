import { describe, expect, it } from "vitest";
import source from "./manual.md?raw";
import { filterManual, foldForSearch, parseManual, shownArticle } from "./parseManual";

const titles = (categories: ReturnType<typeof parseManual>) => categories.map((category) => [category.title, category.articles.map((article) => article.title)]);

describe("parseManual", () => {
  it("cuts categories and topics, dropping text outside topics and empty categories", () => {
    const doc = "# Título\r\nintro\r\n## Uno\r\nsuelto\r\n### A\r\n\r\n texto a \r\n### B\nb\n## Vacía\n## Dos\n### C\nc1\nc2\n";
    const categories = parseManual(doc);
    expect(titles(categories)).toEqual([
      ["Uno", ["A", "B"]],
      ["Dos", ["C"]],
    ]);
    expect(categories[0].articles[0]).toEqual({ id: "Uno:A", category: "Uno", title: "A", markdown: "texto a" });
    expect(categories[1].articles[0].markdown).toBe("c1\nc2");
  });

  it("ignores topics before the first category", () => {
    expect(parseManual("### Suelto\ntexto\n## Cat\n### T\nx")).toEqual([{ title: "Cat", articles: [{ id: "Cat:T", category: "Cat", title: "T", markdown: "x" }] }]);
  });

  it("carries the built-in manual's categories in order", () => {
    const categories = parseManual(source);
    expect(categories.map((category) => category.title)).toEqual([
      "Primeros pasos",
      "Trabajo diario",
      "Historial y ramas",
      "Organizar el trabajo",
      "Cuentas y preferencias",
      "Solución de problemas",
    ]);
    expect(categories.flatMap((category) => category.articles).length).toBe(19);
  });
});

describe("manual search", () => {
  const categories = parseManual(source);

  it.each([
    ["Guía", "guia"],
    ["ÁRBOL", "arbol"],
    ["Sincronización", "sincronizacion"],
  ])("folds %s like %s", (text, folded) => {
    expect(foldForSearch(text)).toBe(folded);
  });

  it("finds both guides without the accent", () => {
    const found = filterManual(categories, "  guia ");
    expect(found.flatMap((category) => category.articles.map((article) => article.title))).toEqual(expect.arrayContaining(["Guía para empezar", "Guía de interfaz"]));
  });

  it("lists every topic mentioning Push, each category once", () => {
    const found = filterManual(categories, "push");
    const names = found.map((category) => category.title);
    expect(new Set(names).size).toBe(names.length);
    expect(found.flatMap((category) => category.articles.map((article) => article.title))).toEqual(
      expect.arrayContaining(["Guía para empezar", "Crear un commit", "Sincronizar con un remoto", "Marcar una versión con un tag", "Push no encuentra destino o es rechazado"]),
    );
    for (const category of found) for (const article of category.articles) expect(foldForSearch(`${article.category} ${article.title} ${article.markdown}`)).toContain("push");
  });

  it("keeps the chosen topic only while the filter keeps it", () => {
    const chosen = "Historial y ramas:Crear y cambiar de rama";
    expect(shownArticle(filterManual(categories, ""), chosen)?.id).toBe(chosen);
    const stash = filterManual(categories, "stash");
    expect(stash.flatMap((category) => category.articles).some((article) => article.id === chosen)).toBe(false);
    expect(shownArticle(stash, chosen)).toBe(stash[0].articles[0]);
    expect(shownArticle(filterManual(categories, "zzz"), chosen)).toBeNull();
  });
});
