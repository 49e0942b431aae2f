import { beforeEach, describe, expect, it } from "vitest";
import { EDITOR_KEY } from "../shared/menu/repositoryMenu";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";
import { guessEditorLabel, loadPreferredEditor, normalizeEditorPath, NO_PREFERRED_EDITOR, OLDER_EDITOR_KEY, openRepositoryWithPreferredEditor, savePreferredEditor } from "./preferredEditor";

const shell = fakeShellForEachTest();

beforeEach(() => localStorage.clear());

describe("preferred editor memory", () => {
  it("reads the current record and ignores a damaged one", () => {
    localStorage.setItem(EDITOR_KEY, JSON.stringify({ path: "/usr/bin/code", label: "Visual Studio Code" }));
    expect(loadPreferredEditor()).toEqual({ path: "/usr/bin/code", label: "Visual Studio Code" });
    for (const damaged of ["{", JSON.stringify({ path: 3, label: "x" }), JSON.stringify("texto")]) {
      localStorage.setItem(EDITOR_KEY, damaged);
      expect(loadPreferredEditor()).toBeNull();
    }
  });

  it("moves an older bare path into the current record once", () => {
    localStorage.setItem(OLDER_EDITOR_KEY, "C:\\Tools\\idea64.exe");
    expect(loadPreferredEditor()).toEqual({ path: "C:\\Tools\\idea64.exe", label: "IntelliJ IDEA" });
    expect(localStorage.getItem(OLDER_EDITOR_KEY)).toBeNull();
    expect(JSON.parse(localStorage.getItem(EDITOR_KEY) ?? "null")).toEqual({ path: "C:\\Tools\\idea64.exe", label: "IntelliJ IDEA" });
  });

  it("saves or removes the record and always drops the older key", () => {
    localStorage.setItem(OLDER_EDITOR_KEY, "/opt/old");
    savePreferredEditor({ path: "/usr/bin/zed", label: "Zed" });
    expect(localStorage.getItem(OLDER_EDITOR_KEY)).toBeNull();
    expect(loadPreferredEditor()).toEqual({ path: "/usr/bin/zed", label: "Zed" });
    savePreferredEditor(null);
    expect(localStorage.getItem(EDITOR_KEY)).toBeNull();
  });

  it.each([
    ["/usr/bin/code", "Visual Studio Code"],
    ["C:\\Program Files\\Cursor\\Cursor.EXE", "Cursor"],
    ["/opt/idea/bin/idea", "IntelliJ IDEA"],
    ["D:\\JetBrains\\rider64.exe", "Rider"],
    ["/usr/bin/kate", "kate"],
    ["/tools/", "IDE"],
  ])("labels %s as %s", (path, label) => {
    expect(guessEditorLabel(path)).toBe(label);
  });

  it("compares paths without the extended-length prefix, and on Windows without case or slash direction", () => {
    expect(normalizeEditorPath("\\\\?\\UNC\\server\\share\\code.exe", "Linux")).toBe("\\\\server\\share\\code.exe");
    expect(normalizeEditorPath("\\\\?\\C:/Tools/Code.exe", "Mozilla/5.0 (Windows NT 10.0)")).toBe("c:\\tools\\code.exe");
    expect(normalizeEditorPath("/usr/bin/Code", "Mozilla/5.0 (X11; Linux x86_64)")).toBe("/usr/bin/Code");
  });

  it("opens the repository with the stored editor, or refuses without one", async () => {
    await expect(openRepositoryWithPreferredEditor("/repos/app")).rejects.toThrow(NO_PREFERRED_EDITOR);
    expect(shell.calls).toEqual([]);
    savePreferredEditor({ path: "/usr/bin/code", label: "Visual Studio Code" });
    await expect(openRepositoryWithPreferredEditor("/repos/app")).resolves.toEqual({ path: "/usr/bin/code", label: "Visual Studio Code" });
    expect(shell.calls).toEqual([{ cmd: "open_repository_in_editor", args: { repoPath: "/repos/app", editorPath: "/usr/bin/code" } }]);
  });
});
