import { describe, expect, it } from "vitest";
import { BackendGateway } from "./gateway";
import {
  ConflictService,
  MergeService,
  RebaseService,
  RemoteBranchService,
  TerminalService,
} from "./services";

interface ForwardedCall {
  method: string;
  args: unknown[];
}

// Stands in for the gateway: any method it is asked for records the call.
function recordingGateway() {
  const calls: ForwardedCall[] = [];
  const gateway = new Proxy(
    {},
    {
      get: (_target, method: string) =>
        (...args: unknown[]) => {
          calls.push({ method, args });
          return Promise.resolve(`${method} answer`);
        },
    },
  ) as typeof BackendGateway;
  return { gateway, calls };
}

type Service = Record<string, (...args: unknown[]) => Promise<unknown>>;
type ServiceClass = new (gateway?: typeof BackendGateway) => object;

const plan = [{ hash: "a1b2c3d", action: "squash", message: "" }];

describe.each<[string, ServiceClass, [string, unknown[], string, unknown[]][]]>([
  ["MergeService", MergeService, [
    ["merge", ["/r", "feature", "main"], "mergeBranches", ["/r", "feature", "main", "automatic"]],
    ["merge", ["/r", "feature", "main", "squash"], "mergeBranches", ["/r", "feature", "main", "squash"]],
    ["preview", ["/r", "feature", "main"], "previewMerge", ["/r", "feature", "main", "automatic"]],
    ["pending", ["/r"], "getPendingMerge", ["/r"]],
    ["continue", ["/r", "op-1"], "continueMerge", ["/r", "op-1"]],
    ["abort", ["/r"], "abortMerge", ["/r", null]],
    ["cleanup", ["/r", "op-1"], "cleanupMergeOperation", ["/r", "op-1"]],
    ["inspect", ["/r"], "inspectRepository", ["/r"]],
    ["branches", ["/r"], "listBranches", ["/r"]],
  ]],
  ["RebaseService", RebaseService, [
    ["preview", ["/r", "feature", "main"], "previewRebase", ["/r", "feature", "main"]],
    ["previewInteractive", ["/r", "feature", "main"], "previewInteractiveRebase", ["/r", "feature", "main"]],
    ["pending", ["/r"], "getPendingRebase", ["/r"]],
    ["rebase", ["/r", "feature", "main"], "rebaseBranches", ["/r", "feature", "main"]],
    ["interactiveRebase", ["/r", "feature", "main", plan], "interactiveRebase", ["/r", "feature", "main", plan]],
    ["continue", ["/r"], "continueRebase", ["/r", null]],
    ["abort", ["/r"], "abortRebase", ["/r", null]],
    ["skip", ["/r"], "skipRebase", ["/r", null]],
    ["skip", ["/r", "op-2"], "skipRebase", ["/r", "op-2"]],
    ["cleanup", ["/r", "op-2"], "cleanupRebaseOperation", ["/r", "op-2"]],
    ["inspect", ["/r"], "inspectRepository", ["/r"]],
    ["branches", ["/r"], "listBranches", ["/r"]],
  ]],
  ["ConflictService", ConflictService, [
    ["versions", ["/r", "a.txt"], "getConflictVersions", ["/r", "a.txt"]],
    ["choose", ["/r", "a.txt", "ours"], "resolveConflict", ["/r", "a.txt", "ours"]],
    ["writeResult", ["/r", "a.txt", "resuelto\n"], "writeConflictResult", ["/r", "a.txt", "resuelto\n"]],
  ]],
  ["RemoteBranchService", RemoteBranchService, [
    ["checkoutRemoteBranch", ["/r", "origin/feature"], "checkoutRemoteBranch", ["/r", "origin/feature"]],
    ["publishBranch", ["/r", "origin", "feature"], "publishBranch", ["/r", "origin", "feature", null]],
    ["setBranchUpstream", ["/r", "feature", "origin/feature"], "setBranchUpstream", ["/r", "feature", "origin/feature"]],
    ["deleteRemoteBranch", ["/r", "origin", "feature"], "deleteRemoteBranch", ["/r", "origin", "feature"]],
  ]],
  ["TerminalService", TerminalService, [
    ["listShells", [], "listTerminalShells", []],
    ["start", ["/r"], "startTerminalSession", ["/r", null]],
    ["start", ["/r", "bash"], "startTerminalSession", ["/r", "bash"]],
    ["run", ["s-1", "git status"], "executeTerminalCommand", ["s-1", "git status"]],
    ["close", ["s-1"], "closeTerminalSession", ["s-1"]],
  ]],
])("%s", (_name, ServiceType, cases) => {
  it("uses the BackendGateway unless given another", () => {
    expect((new ServiceType() as { gateway: unknown }).gateway).toBe(BackendGateway);
  });

  it.each(cases)("%s(%j) forwards to %s(%j)", async (method, args, gatewayMethod, gatewayArgs) => {
    const { gateway, calls } = recordingGateway();
    const service = new ServiceType(gateway) as Service;
    await expect(service[method](...args)).resolves.toBe(`${gatewayMethod} answer`);
    expect(calls).toEqual([{ method: gatewayMethod, args: gatewayArgs }]);
  });
});
