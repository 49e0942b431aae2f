// The clone's notices in the real notification centre, while another repository's tab is the
// active one: they name the operation and the clone's destination, not that repository.
import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useNotifications } from "../notifications";
import { entryContext } from "../notifications/centre";
import type { RepositoryTab } from "../shared/repository";
import { fakeShellForEachTest } from "../shared/testing/fakeShell";
import { useCloneFlow, type CloneRequest } from "./useCloneFlow";

const shell = fakeShellForEachTest();

beforeEach(() => localStorage.clear());

const request = (destination: string, folderName: string): CloneRequest => ({
  url: "/srv/git/proyecto.git",
  destination,
  folderName,
  options: { shallow: false, sparse: false },
  provider: "other",
});

// Six tabs, none of them the clone's: the flow refuses before the command runs.
const fullTabs = Array.from({ length: 6 }, (_, at) => ({ id: `t${at}`, kind: "repository", root: `/r${at}`, name: `r${at}` }) as unknown as RepositoryTab);

describe("clone notices", () => {
  const cases = [
    {
      name: "the command's failure",
      tabs: [] as RepositoryTab[],
      refusal: { message: "La carpeta elegida no existe o no es un directorio.", kind: "not-found" },
      title: "La carpeta elegida no existe o no es un directorio.",
    },
    {
      name: "the flow's own refusal",
      tabs: fullTabs,
      refusal: null,
      title: "Ya tienes 6 pestañas abiertas. Cierra una para clonar y abrir el repositorio.",
    },
  ];

  it.each(cases)("$name names the clone and its destination folder", async ({ tabs, refusal, title }) => {
    shell.respondWith((cmd) => (cmd === "clone_repository" && refusal ? Promise.reject(refusal) : Promise.resolve(null)));
    const { result } = renderHook(() => {
      const notifications = useNotifications({ root: "/otro", name: "otro", branch: "dev" });
      const flow = useCloneFlow({ tabs, newTabId: null, busy: false, openInTab: vi.fn(() => Promise.resolve()), showMessage: notifications.showMessage, showProgress: notifications.showProgress });
      return { notifications, flow };
    });
    await act(async () => {
      await result.current.flow.run(request("/home/ana/Escritorio/", "proyecto")).catch(() => undefined);
    });
    const entries = result.current.notifications.entries;
    expect(entries.map((entry) => [entry.title, entry.operation, entry.repositoryPath, entry.repositoryName, entry.branch])).toEqual([
      [title, "Clonar", "/home/ana/Escritorio/proyecto", "proyecto", undefined],
    ]);
    expect(entryContext(entries[0])).toBe("proyecto · Clonar");
  });
});
