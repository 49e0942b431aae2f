import { IconLink } from "@tabler/icons-react";
import { useEffect, useRef, useState, type MouseEvent } from "react";
import { providerClient, type AuthorProfile } from "../backend/clients";
import { ContextMenu } from "../menu/ContextMenu";

export type AvatarProvider = "GitHub" | "GitLab" | "Bitbucket";

type Profile = AuthorProfile;

const GITHUB_WEB = "https://github.com/";
const GITHUB_NOREPLY = /^(?:\d+\+)?([A-Za-z0-9](?:[A-Za-z0-9-]{0,37}[A-Za-z0-9])?)@users\.noreply\.github\.com$/i;
const GITLAB_NOREPLY = /^(\d{1,20})[+-][A-Za-z0-9_.-]+@(?:users\.)?noreply\.gitlab\.com$/i;

/** Up to two initials of the name, "G" when it has none. */
export function authorInitials(name: string): string {
  const words = name.trim().split(/\s+/).filter((word) => word !== "").slice(0, 2);
  const initials = words.map((word) => String.fromCodePoint(word.codePointAt(0) as number).toUpperCase()).join("");
  return initials === "" ? "G" : initials;
}

export type AuthorAccount =
  | { provider: "GitHub"; login: string }
  | { provider: "GitLab"; userId: string }
  | { provider: "Bitbucket" }
  | null;

export function authorAccount(email: string, repoPath: string | null, commitHash: string | null): AuthorAccount {
  const address = email.trim();
  const github = GITHUB_NOREPLY.exec(address);
  if (github) return { provider: "GitHub", login: github[1] };
  const gitlab = GITLAB_NOREPLY.exec(address);
  if (gitlab) return { provider: "GitLab", userId: gitlab[1] };
  if (repoPath && commitHash) return { provider: "Bitbucket" };
  return null;
}

// Lookups shared by every avatar for the life of the page.
const gitlabProfiles = new Map<string, Promise<Profile | null>>();
const bitbucketProfiles = new Map<string, Promise<Profile | null>>();
const BITBUCKET_CACHE_LIMIT = 500;
let bitbucketConnection: { at: number; answer: Promise<boolean> } | null = null;
let authGeneration = 0;

function gitlabProfile(userId: string): Promise<Profile | null> {
  let answer = gitlabProfiles.get(userId);
  if (!answer) {
    answer = providerClient.gitlabUserProfile(userId).catch(() => null);
    gitlabProfiles.set(userId, answer);
  }
  return answer;
}

function bitbucketConnected(): Promise<boolean> {
  const now = Date.now();
  if (!bitbucketConnection || now - bitbucketConnection.at > 5000) {
    const answer = providerClient.bitbucketConnected().catch(() => false);
    bitbucketConnection = { at: now, answer };
  }
  return bitbucketConnection.answer;
}

function bitbucketProfile(repoPath: string, commitHash: string): Promise<Profile | null> {
  const key = `${repoPath}\u0000${commitHash}`;
  const known = bitbucketProfiles.get(key);
  if (known) return known;
  const answer = bitbucketConnected().then(async (connected) => {
    if (!connected) {
      bitbucketProfiles.delete(key);
      return null;
    }
    try {
      return await providerClient.bitbucketCommitAuthor(repoPath, commitHash);
    } catch {
      return null;
    }
  });
  bitbucketProfiles.set(key, answer);
  while (bitbucketProfiles.size > BITBUCKET_CACHE_LIMIT) {
    bitbucketProfiles.delete(bitbucketProfiles.keys().next().value as string);
  }
  return answer;
}

// No lookup: one shared value, so that setting it again on a row that has none renders nothing.
const NO_LOOKUP: { loading: boolean; profile: Profile | null } = { loading: false, profile: null };

export const BITBUCKET_AUTH_EVENT = "tarnwick:bitbucket-auth-changed";

if (typeof window !== "undefined") {
  window.addEventListener(BITBUCKET_AUTH_EVENT, () => {
    bitbucketConnection = null;
    bitbucketProfiles.clear();
    authGeneration += 1;
  });
}

function useAuthGeneration(): number {
  const [generation, setGeneration] = useState(authGeneration);
  useEffect(() => {
    const update = () => setGeneration(authGeneration);
    window.addEventListener(BITBUCKET_AUTH_EVENT, update);
    return () => window.removeEventListener(BITBUCKET_AUTH_EVENT, update);
  }, []);
  return generation;
}

export interface CommitAuthorAvatarProps {
  name: string;
  email: string;
  size: "small" | "large";
  repoPath?: string | null;
  commitHash?: string | null;
  onOpenProfile?: (url: string, provider: AvatarProvider) => void;
}

/** The author's initials, covered by the account's picture where one is known. */
export function CommitAuthorAvatar({ name, email, size, repoPath = null, commitHash = null, onOpenProfile }: CommitAuthorAvatarProps) {
  const account = authorAccount(email, repoPath, commitHash);
  const provider = account?.provider ?? null;
  const login = account?.provider === "GitHub" ? account.login : null;
  const userId = account?.provider === "GitLab" ? account.userId : null;
  const generation = useAuthGeneration();
  const [lookup, setLookup] = useState(NO_LOOKUP);
  const [near, setNear] = useState(false);
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const [pictureFailed, setPictureFailed] = useState(false);
  const element = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    setNear(false);
    if (provider !== "Bitbucket") return;
    const node = element.current;
    if (!node || typeof IntersectionObserver === "undefined") {
      setNear(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          setNear(true);
          observer.disconnect();
        }
      },
      { rootMargin: "48px" },
    );
    observer.observe(node);
    return () => observer.disconnect();
  }, [provider, repoPath, commitHash, generation]);

  useEffect(() => {
    let current = true;
    setPictureFailed(false);
    let request: Promise<Profile | null> | null = null;
    if (userId !== null) request = gitlabProfile(userId);
    else if (provider === "Bitbucket" && (near || menu) && repoPath && commitHash) request = bitbucketProfile(repoPath, commitHash);
    if (!request) {
      setLookup(NO_LOOKUP);
      return;
    }
    setLookup({ loading: true, profile: null });
    void request.then((profile) => {
      if (current) setLookup({ loading: false, profile });
    });
    return () => {
      current = false;
    };
    // The menu only starts a lookup; its position does not matter.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [provider, userId, repoPath, commitHash, near, menu !== null, generation]);

  const size48 = size === "large" ? 96 : 48;
  const picture = login ? `${GITHUB_WEB}${encodeURIComponent(login)}.png?size=${size48}` : lookup.profile?.avatarUrl ?? null;
  const profileUrl = login ? `${GITHUB_WEB}${encodeURIComponent(login)}` : lookup.profile?.profileUrl ?? null;
  const hint = provider
    ? login
      ? `${provider} · @${login} · clic derecho para abrir perfil`
      : `${provider} · clic derecho para abrir perfil`
    : undefined;

  const onContextMenu = (event: MouseEvent) => {
    if (!provider) return;
    event.preventDefault();
    event.stopPropagation();
    setMenu({
      x: Math.min(event.clientX, Math.max(8, window.innerWidth - 274)),
      y: Math.min(event.clientY, Math.max(8, window.innerHeight - 110)),
    });
  };

  const item = lookup.loading
    ? { label: "Cargando perfil…", disabled: true }
    : profileUrl && provider
      ? { label: `Abrir perfil en ${provider}`, action: () => onOpenProfile?.(profileUrl, provider) }
      : { label: `Perfil de ${provider} no disponible`, disabled: true };

  return (
    <>
      <span ref={element} className={`commit-avatar is-${size}`} title={hint} onContextMenu={onContextMenu} aria-hidden={provider ? undefined : true}>
        <span className="commit-avatar-initials">{authorInitials(name)}</span>
        {picture && !pictureFailed && (
          <img src={picture} alt="" loading="lazy" referrerPolicy="no-referrer" onError={() => setPictureFailed(true)} />
        )}
      </span>
      {menu && provider && (
        <ContextMenu
          label="Perfil del autor"
          subtitle={name.trim() === "" ? "Autor desconocido" : name}
          x={menu.x}
          y={menu.y}
          items={[{ ...item, icon: <IconLink size={14} aria-hidden="true" /> }]}
          onClose={() => setMenu(null)}
        />
      )}
    </>
  );
}
