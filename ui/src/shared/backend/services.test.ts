import { describe, expect, it } from "vitest";
import { BackendGateway } from "./gateway";
import { MergeService, RemoteBranchService } from "./services";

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
  ["RemoteBranchService", RemoteBranchService, [
    ["checkoutRemoteBranch", ["/r", "origin/feature"], "checkoutRemoteBranch", ["/r", "origin/feature"]],
    ["publishBranch", ["/r", "origin", "feature"], "publishBranch", ["/r", "origin", "feature", null]],
    ["setBranchUpstream", ["/r", "feature", "origin/feature"], "setBranchUpstream", ["/r", "feature", "origin/feature"]],
    ["deleteRemoteBranch", ["/r", "origin", "feature"], "deleteRemoteBranch", ["/r", "origin", "feature"]],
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
