import { describe, expect, it } from "vitest";
import { detectGitHubRemote } from "../pull-requests";
import type { GitRemote } from "../shared/repository";
import { githubRepositoryOf } from "./usePaletteEntries";

const remote = (name: string, fetchUrl: string, pushUrl = fetchUrl): GitRemote => ({ name, fetchUrl, pushUrl });

describe("the repository the palette names beside «Abrir Pull Requests»", () => {
  it.each([
    ["no remotes", [], null],
    ["no GitHub remote", [remote("origin", "https://gitlab.com/ana/app.git")], null],
    ["a look-alike host", [remote("origin", "https://github.com.example.org/ana/app.git")], null],
    ["origin before a remote listed earlier", [remote("fork", "https://github.com/bob/app.git"), remote("origin", "git@github.com:ana/app.git")], "ana/app"],
    ["the first by name when there is no origin", [remote("zeta", "https://github.com/zed/app"), remote("alfa", "https://github.com/al/app")], "al/app"],
    ["another host on origin and GitHub on upstream", [remote("origin", "https://gitlab.com/a/b"), remote("upstream", "https://github.com/up/app")], "up/app"],
    ["the push address before the fetch address", [remote("origin", "https://github.com/fetch/app", "https://github.com/push/app")], "push/app"],
    ["the fetch address when the push address is elsewhere", [remote("origin", "https://github.com/fetch/app", "https://gitlab.com/a/b")], "fetch/app"],
    ["decoded, without «.git»", [remote("origin", "https://github.com/ana/pro%79ecto.git")], "ana/proyecto"],
  ] as const)("%s", (_, remotes, expected) => {
    expect(githubRepositoryOf(remotes)).toBe(expected);
    const target = detectGitHubRemote(remotes);
    expect(target ? `${target.owner}/${target.repository}` : null).toBe(expected);
  });
});
