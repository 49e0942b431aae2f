// Small objects that put the calls of the merge, rebase, conflict,
// remote-branch and terminal screens behind the gateway. Each forwards to the
// gateway it was given, so a screen can be driven by a test double.

import { BackendGateway } from "./gateway";
import type { InteractiveRebaseStep } from "./types";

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

export class RebaseService {
  readonly gateway: GatewayPart<
    | "previewRebase"
    | "previewInteractiveRebase"
    | "getPendingRebase"
    | "rebaseBranches"
    | "interactiveRebase"
    | "continueRebase"
    | "abortRebase"
    | "skipRebase"
    | "cleanupRebaseOperation"
    | "inspectRepository"
    | "listBranches"
  >;

  constructor(gateway: RebaseService["gateway"] = BackendGateway) {
    this.gateway = gateway;
  }

  preview(repoPath: string, sourceBranch: string, baseBranch: string) {
    return this.gateway.previewRebase(repoPath, sourceBranch, baseBranch);
  }

  previewInteractive(repoPath: string, sourceBranch: string, baseBranch: string) {
    return this.gateway.previewInteractiveRebase(repoPath, sourceBranch, baseBranch);
  }

  pending(repoPath: string) {
    return this.gateway.getPendingRebase(repoPath);
  }

  rebase(repoPath: string, sourceBranch: string, baseBranch: string) {
    return this.gateway.rebaseBranches(repoPath, sourceBranch, baseBranch);
  }

  interactiveRebase(
    repoPath: string,
    sourceBranch: string,
    baseBranch: string,
    plan: readonly InteractiveRebaseStep[],
  ) {
    return this.gateway.interactiveRebase(repoPath, sourceBranch, baseBranch, plan);
  }

  continue(repoPath: string, operationId: string | null = null) {
    return this.gateway.continueRebase(repoPath, operationId);
  }

  abort(repoPath: string, operationId: string | null = null) {
    return this.gateway.abortRebase(repoPath, operationId);
  }

  skip(repoPath: string, operationId: string | null = null) {
    return this.gateway.skipRebase(repoPath, operationId);
  }

  cleanup(repoPath: string, operationId: string) {
    return this.gateway.cleanupRebaseOperation(repoPath, operationId);
  }

  inspect(path: string) {
    return this.gateway.inspectRepository(path);
  }

  branches(repoPath: string) {
    return this.gateway.listBranches(repoPath);
  }
}

export class ConflictService {
  readonly gateway: GatewayPart<"getConflictVersions" | "resolveConflict" | "writeConflictResult">;

  constructor(gateway: ConflictService["gateway"] = BackendGateway) {
    this.gateway = gateway;
  }

  versions(repoPath: string, filePath: string) {
    return this.gateway.getConflictVersions(repoPath, filePath);
  }

  choose(repoPath: string, filePath: string, side: string) {
    return this.gateway.resolveConflict(repoPath, filePath, side);
  }

  writeResult(repoPath: string, filePath: string, content: string) {
    return this.gateway.writeConflictResult(repoPath, filePath, content);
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

export class TerminalService {
  readonly gateway: GatewayPart<
    "listTerminalShells" | "startTerminalSession" | "executeTerminalCommand" | "closeTerminalSession"
  >;

  constructor(gateway: TerminalService["gateway"] = BackendGateway) {
    this.gateway = gateway;
  }

  listShells() {
    return this.gateway.listTerminalShells();
  }

  start(repoPath: string, shellId: string | null = null) {
    return this.gateway.startTerminalSession(repoPath, shellId);
  }

  run(sessionId: string, command: string) {
    return this.gateway.executeTerminalCommand(sessionId, command);
  }

  close(sessionId: string) {
    return this.gateway.closeTerminalSession(sessionId);
  }
}
