import { describe, expect, it } from "vitest";
import { INCOMPLETE_IDENTITY, OPEN_IDENTITY } from "../commit-box";
import { NO_PREFERRED_EDITOR } from "../desktop";
import { settingsSections } from "../settings";

// Texts that send the user to a section of the settings name it as the settings sidebar does.
const PLACE = /Ajustes > ([^ .,]+)|Abrir ([^ ]+) en Ajustes/;

describe("texts that lead into the settings", () => {
  const labels = settingsSections.map((section) => section.label);
  it.each([
    ["a commit without a complete identity", INCOMPLETE_IDENTITY, "Identidad"],
    ["the commit box's identity button", OPEN_IDENTITY, "Identidad"],
    ["opening a repository without an IDE", NO_PREFERRED_EDITOR, "Herramientas"],
  ])("%s names a section the sidebar shows", (_what, text, section) => {
    const match = PLACE.exec(text);
    const named = match?.[1] ?? match?.[2];
    expect(named).toBe(section);
    expect(labels).toContain(named);
  });
});
