import { describe, expect, it, vi } from "vitest";
import {
  branchWebAddress,
  commitLinks,
  commitWebAddress,
  createExternalLinkOpener,
  isAllowedExternalUrl,
  remoteWebAddress,
  repositoryLinks,
} from ".";

describe("remoteWebAddress", () => {
  it.each([
    ["git@github.com:owner/repo.git", "https://github.com/owner/repo"],
    ["github.com:owner/repo.git", "https://github.com/owner/repo"],
    ["git@GitHub.com:owner/repo", "https://github.com/owner/repo"],
    ["ssh://git@github.com:22/owner/repo.git", "https://github.com/owner/repo"],
    ["ssh://git@github.com/owner/repo.git", "https://github.com/owner/repo"],
    ["https://github.com/owner/repo.git", "https://github.com/owner/repo"],
    ["  https://GITHUB.com/owner/repo/  ", "https://github.com/owner/repo"],
    ["https://gitlab.com/group/sub/project.git", "https://gitlab.com/group/sub/project"],
    ["git@gitlab.com:group/sub/project.git", "https://gitlab.com/group/sub/project"],
    ["https://bitbucket.org/team/repo.git", "https://bitbucket.org/team/repo"],
    ["git@bitbucket.org:team/repo.git", "https://bitbucket.org/team/repo"],
    ["https://github.com/owner/my%20repo", "https://github.com/owner/my%20repo"],
  ])("%s gives %s", (remote, expected) => {
    expect(remoteWebAddress(remote)?.url).toBe(expected);
  });

  it.each([
    ["empty", ""],
    ["ssh with another user", "ssh://deploy@github.com/owner/repo.git"],
    ["ssh on another port", "ssh://git@github.com:2222/owner/repo.git"],
    ["https with credentials", "https://user:token@github.com/owner/repo.git"],
    ["https with a user only", "https://user@github.com/owner/repo.git"],
    ["https with a port", "https://github.com:8443/owner/repo.git"],
    ["https with a query", "https://github.com/owner/repo?x=1"],
    ["https with a fragment", "https://github.com/owner/repo#readme"],
    ["plain http", "http://github.com/owner/repo.git"],
    ["git protocol", "git://github.com/owner/repo.git"],
    ["an unknown host", "https://example.com/owner/repo.git"],
    ["three segments on GitHub", "https://github.com/group/sub/project"],
    ["one segment", "https://github.com/owner"],
    ["a dot-dot segment", "https://github.com/owner/.."],
    ["an encoded slash", "https://github.com/owner/a%2Fb"],
    ["an encoded backslash", "https://github.com/owner/a%5Cb"],
    ["a bad escape", "https://github.com/owner/a%zz"],
    ["only .git", "https://github.com/owner/.git"],
    ["a GitLab dash segment", "https://gitlab.com/group/-/project"],
    ["scp form with another user", "deploy@github.com:owner/repo.git"],
    ["a local path", "/srv/git/repo.git"],
    ["a file URL", "file:///srv/git/repo.git"],
  ])("%s gives none", (_label, remote) => {
    expect(remoteWebAddress(remote)).toBeNull();
  });

  it("names the provider", () => {
    expect(remoteWebAddress("git@gitlab.com:a/b.git")?.provider).toBe("GitLab");
    expect(remoteWebAddress("git@bitbucket.org:a/b.git")?.provider).toBe("Bitbucket");
  });
});

describe("branch and commit addresses", () => {
  it.each([
    ["git@github.com:o/r.git", "feature/x", "https://github.com/o/r/tree/feature/x"],
    ["git@gitlab.com:g/p.git", "feature/x", "https://gitlab.com/g/p/-/tree/feature/x"],
    ["git@bitbucket.org:t/r.git", "main", "https://bitbucket.org/t/r/branch/main"],
    ["git@github.com:o/r.git", "año#1", "https://github.com/o/r/tree/a%C3%B1o%231"],
  ])("branch of %s %s", (remote, branch, expected) => {
    expect(branchWebAddress(remote, branch)?.url).toBe(expected);
  });

  it.each(["bad..name", "x.lock", "a b", "@{u}", "a//b", ".hidden", "end.", "a:b"])(
    "branch %s gives none",
    (branch) => {
      expect(branchWebAddress("git@github.com:o/r.git", branch)).toBeNull();
    },
  );

  it.each([
    ["git@github.com:o/r.git", "https://github.com/o/r/commit/abcdef1"],
    ["git@gitlab.com:g/s/p.git", "https://gitlab.com/g/s/p/-/commit/abcdef1"],
    ["git@bitbucket.org:t/r.git", "https://bitbucket.org/t/r/commits/abcdef1"],
  ])("commit of %s", (remote, expected) => {
    expect(commitWebAddress(remote, "abcdef1")?.url).toBe(expected);
  });

  it.each(["abc", "xyz1234", "a".repeat(65)])("hash %s gives none", (hash) => {
    expect(commitWebAddress("git@github.com:o/r.git", hash)).toBeNull();
  });
});

describe("links of a remote list", () => {
  const remotes = [
    { name: "origin", fetchUrl: "git@github.com:o/r.git", pushUrl: "git@github.com:o/r.git" },
    { name: "local", fetchUrl: "/srv/r.git", pushUrl: "" },
    { name: "mirror", fetchUrl: "/srv/none", pushUrl: "https://github.com/o/r" },
    { name: "lab", fetchUrl: "https://gitlab.com/g/r.git", pushUrl: "" },
  ];

  it("merges remotes that give the same page and keeps first-appearance order", () => {
    expect(repositoryLinks(remotes)).toEqual([
      { provider: "GitHub", url: "https://github.com/o/r", remoteName: "origin, mirror" },
      { provider: "GitLab", url: "https://gitlab.com/g/r", remoteName: "lab" },
    ]);
  });

  it("builds commit links the same way", () => {
    expect(commitLinks(remotes, "1234567").map((link) => link.url)).toEqual([
      "https://github.com/o/r/commit/1234567",
      "https://gitlab.com/g/r/-/commit/1234567",
    ]);
  });
});

const gitlabAuthorize = (query: string) => `https://gitlab.com/oauth/authorize?${query}`;
const goodGitlab =
  "client_id=abc&redirect_uri=https%3A%2F%2Fauth.tarnwick.app%2Foauth%2Fcallback%2Fgitlab&response_type=code&scope=read_user+read_api+read_repository+api&state=s1&code_challenge=cc&code_challenge_method=S256";

describe("isAllowedExternalUrl", () => {
  it.each([
    ["any GitHub page", "https://github.com/settings/connections/applications?x=1#y"],
    ["a GitHub profile", "https://github.com/octo-cat"],
    ["a GitLab profile", "https://gitlab.com/some.user_1"],
    ["a Bitbucket profile", "https://bitbucket.org/~team-1"],
    ["a Bitbucket UUID profile", "https://bitbucket.org/%7B123e4567-e89b-12d3-a456-426614174000%7D"],
    ["a GitLab repository", "https://gitlab.com/group/sub/project"],
    ["a Bitbucket repository", "https://bitbucket.org/team/repo"],
    ["a GitLab branch", "https://gitlab.com/g/p/-/tree/feature/x"],
    ["a Bitbucket branch", "https://bitbucket.org/t/r/branch/main"],
    ["a GitLab commit", "https://gitlab.com/g/s/p/-/commit/ABCDEF1"],
    ["a Bitbucket commit", "https://bitbucket.org/t/r/commits/abcdef1234"],
    ["GitLab applications", "https://gitlab.com/-/profile/applications"],
    ["GitLab authorize", gitlabAuthorize(goodGitlab)],
    [
      "Bitbucket authorize",
      "https://bitbucket.org/site/oauth2/authorize?client_id=a&response_type=code&state=s&redirect_uri=https%3A%2F%2Fauth.tarnwick.app%2Foauth%2Fcallback%2Fbitbucket",
    ],
    ["Atlassian tokens", "https://id.atlassian.com/manage-profile/security/api-tokens"],
    ["Git install page", "https://git-scm.com/install/linux"],
    ["Git install index", "https://git-scm.com/install/"],
  ])("allows %s", (_label, url) => {
    expect(isAllowedExternalUrl(url)).toBe(true);
  });

  it.each([
    ["not a URL", "github.com/owner"],
    ["http", "http://github.com/owner/repo"],
    ["credentials", "https://me:pw@github.com/owner"],
    ["a user name", "https://me@gitlab.com/g/p"],
    ["another host", "https://example.com/"],
    ["javascript", "javascript:alert(1)"],
    ["file", "file:///etc/passwd"],
    ["a GitLab page with a query", "https://gitlab.com/g/p?tab=1"],
    ["a GitLab page with a port", "https://gitlab.com:444/g/p"],
    ["a GitLab branch with a bad name", "https://gitlab.com/g/p/-/tree/bad..name"],
    ["a GitLab commit with a short hash", "https://gitlab.com/g/p/-/commit/abc"],
    ["a Bitbucket commit with extra segments", "https://bitbucket.org/t/r/commits/abcdef1/x"],
    ["a long GitHub-style profile on GitLab path rules", "https://gitlab.com/.."],
    ["GitLab authorize with a fifth scope", gitlabAuthorize(goodGitlab.replace("api&state", "api+write_repository&state"))],
    ["GitLab authorize with a repeated key", gitlabAuthorize(`${goodGitlab}&state=s2`)],
    ["GitLab authorize without its challenge method", gitlabAuthorize(goodGitlab.replace("&code_challenge_method=S256", ""))],
    ["GitLab authorize to another callback", gitlabAuthorize(goodGitlab.replace("auth.tarnwick.app", "evil.example"))],
    ["Bitbucket authorize without state", "https://bitbucket.org/site/oauth2/authorize?client_id=a&response_type=code"],
    ["Git page outside install", "https://git-scm.com/downloads"],
    ["Atlassian with a query", "https://id.atlassian.com/manage-profile/security/api-tokens?x=1"],
  ])("refuses %s", (_label, url) => {
    expect(isAllowedExternalUrl(url)).toBe(false);
  });
});

describe("openExternalLink", () => {
  it("never hands a refused address to the shell", async () => {
    const open = vi.fn(() => Promise.resolve());
    const show = vi.fn();
    await createExternalLinkOpener(show, open)("https://example.com/", "Algo");
    expect(open).not.toHaveBeenCalled();
    expect(show).toHaveBeenCalledWith("Este enlace externo no está autorizado por Tarnwick.", "error");
  });

  it("reports an opened page without recording it, and a failure with its text", async () => {
    const show = vi.fn();
    await createExternalLinkOpener(show, () => Promise.resolve())("https://github.com/o/r", "Repositorio de GitHub");
    expect(show).toHaveBeenCalledWith(
      "Repositorio de GitHub abierto en tu navegador.",
      "success",
      "https://github.com/o/r",
      undefined,
      { record: false },
    );
    await createExternalLinkOpener(show, () => Promise.reject("sin navegador"))("https://github.com/o/r", "Repositorio de GitHub");
    expect(show).toHaveBeenLastCalledWith("No se pudo abrir Repositorio de GitHub.", "error", "sin navegador", undefined, { errorKind: "other" });
    // The desktop's own words read as the shared sentence, kept behind "Ver detalles".
    const words = "Failed to find default application for content type 'x-scheme-handler/https'";
    await createExternalLinkOpener(show, () => Promise.reject(new Error(words)))("https://github.com/o/r", "Repositorio de GitHub");
    expect(show).toHaveBeenLastCalledWith(
      "No se pudo abrir Repositorio de GitHub.",
      "error",
      "No hay ninguna aplicación instalada para abrir este tipo de archivo.",
      undefined,
      { details: words, errorKind: "other" },
    );
  });
});

describe("interceptExternalLinks", () => {
  it("routes clicks on outside links and window.open through the opener, and lets page links be", async () => {
    const { interceptExternalLinks } = await import("./interceptLinks");
    const open = vi.fn(() => Promise.resolve());
    const undo = interceptExternalLinks(open);
    document.body.innerHTML = '<a href="https://example.com/x">Ejemplo</a><a href="#local">aquí</a>';
    const [outside, inside] = Array.from(document.querySelectorAll("a"));
    const outsideClick = new MouseEvent("click", { bubbles: true, cancelable: true });
    outside.dispatchEvent(outsideClick);
    const insideClick = new MouseEvent("click", { bubbles: true, cancelable: true });
    inside.dispatchEvent(insideClick);
    expect(outsideClick.defaultPrevented).toBe(true);
    expect(insideClick.defaultPrevented).toBe(false);
    window.open("https://github.com/o/r");
    expect(open.mock.calls).toEqual([
      ["https://example.com/x", "Ejemplo"],
      ["https://github.com/o/r", "https://github.com/o/r"],
    ]);
    undo();
    document.body.innerHTML = "";
  });
});
