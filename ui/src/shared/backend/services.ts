// Small objects that put the calls of the merge and remote-branch clients
// behind the gateway. Each forwards to the gateway it was given, so a screen
// can be driven by a test double.

import { BackendGateway } from "./gateway";

type GatewayPart<K extends keyof BackendGateway> = Pick<BackendGateway, K>;

export class MergeService {
  readonly gateway: GatewayPart<
    | "mergeBranches"
    | "previewMerge"
    | "getPendingMerge"
    | "continueMerge"
    | "abortMerge"
    | "cleanupMergeOperation"
    | "inspectRepository"
    | "listBranches"
  >;

  constructor(gateway: MergeService["gateway"] = BackendGateway) {
    this.gateway = gateway;
  }

  merge(repoPath: string, sourceBranch: string, targetBranch: string, strategy: string | null = "automatic") {
    return this.gateway.mergeBranches(repoPath, sourceBranch, targetBranch, strategy);
  }

  preview(repoPath: string, sourceBranch: string, targetBranch: string, strategy: string | null = "automatic") {
    return this.gateway.previewMerge(repoPath, sourceBranch, targetBranch, strategy);
  }

  pending(repoPath: string) {
    return this.gateway.getPendingMerge(repoPath);
  }

  continue(repoPath: string, operationId: string | null = null) {
    return this.gateway.continueMerge(repoPath, operationId);
  }

  abort(repoPath: string, operationId: string | null = null) {
    return this.gateway.abortMerge(repoPath, operationId);
  }

  cleanup(repoPath: string, operationId: string) {
    return this.gateway.cleanupMergeOperation(repoPath, operationId);
  }

  inspect(path: string) {
    return this.gateway.inspectRepository(path);
  }

  branches(repoPath: string) {
    return this.gateway.listBranches(repoPath);
  }
}

export class RemoteBranchService {
  readonly gateway: GatewayPart<
    "checkoutRemoteBranch" | "publishBranch" | "setBranchUpstream" | "deleteRemoteBranch"
  >;

  constructor(gateway: RemoteBranchService["gateway"] = BackendGateway) {
    this.gateway = gateway;
  }

  checkoutRemoteBranch(repoPath: string, remoteBranch: string) {
    return this.gateway.checkoutRemoteBranch(repoPath, remoteBranch);
  }

  publishBranch(repoPath: string, remoteName: string, branchName: string, upstream: string | null = null) {
    return this.gateway.publishBranch(repoPath, remoteName, branchName, upstream);
  }

  setBranchUpstream(repoPath: string, branchName: string, upstream: string) {
    return this.gateway.setBranchUpstream(repoPath, branchName, upstream);
  }

  deleteRemoteBranch(repoPath: string, remoteName: string, branchName: string) {
    return this.gateway.deleteRemoteBranch(repoPath, remoteName, branchName);
  }
}
