import { describe, expect, it } from "vitest";
import { clampTerminalHeight, cleanTerminalOutput, initialTerminalPrompt, isClearCommand, maxTerminalHeight, promptAfterCommand } from "./terminalText";

describe("terminal prompts", () => {
  it.each([
    ["/work/repo", "Mozilla/5.0 (X11; Linux x86_64)", "/work/repo $"],
    ["C:/work/repo", "Mozilla/5.0 (Windows NT 10.0)", "PS C:\\work\\repo>"],
    ["C:\\work\\repo", "X11", "PS C:\\work\\repo>"],
  ])("starts %s under %s as %s", (path, agent, prompt) => {
    expect(initialTerminalPrompt(path, agent)).toBe(prompt);
  });

  it.each([
    ["PS C:\\work>", "C:/work/sub", "PS C:\\work\\sub>"],
    ["C:\\work>", "C:/work/sub", "C:\\work\\sub>"],
    ["/work/repo $", "/work/repo/sub", "/work/repo/sub $"],
  ])("follows %s into %s", (prompt, folder, next) => {
    expect(promptAfterCommand(prompt, folder)).toBe(next);
  });
});

describe("cleanTerminalOutput", () => {
  it.each([
    ["one\r\ntwo\rthree\n\n", "one\ntwo\nthree"],
    ["\u001b[32mgreen\u001b[0m\n", "green"],
    ["\u001b]0;title\u0007text", "text"],
    ["\u001b]8;;http://x\u001b\\link", "link"],
    ["\n\n\r\n", ""],
  ])("cleans %j", (raw, shown) => {
    expect(cleanTerminalOutput(raw)).toBe(shown);
  });
});

describe("terminal height", () => {
  it("stays within the window's bounds", () => {
    expect(maxTerminalHeight(500)).toBe(320);
    expect(maxTerminalHeight(300)).toBe(190);
    expect(maxTerminalHeight(null)).toBe(460);
    expect(clampTerminalHeight(1000, 500)).toBe(320);
    expect(clampTerminalHeight(10, 900)).toBe(190);
    expect(clampTerminalHeight(260.6, 900)).toBe(261);
  });

  it("knows the clear commands in any case", () => {
    expect(["CLS", "clear", "Clear-Host"].every(isClearCommand)).toBe(true);
    expect(isClearCommand("clear all")).toBe(false);
  });
});
