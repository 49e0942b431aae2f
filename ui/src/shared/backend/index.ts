export { BackendGateway } from "./gateway";
export type { ComposedMethods } from "./gateway";
export * from "./errors";
export * from "./summaries";
export * from "./failures";
export type * from "./types";
