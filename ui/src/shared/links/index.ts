export * from "./allowList";
export * from "./hosts";
export * from "./openExternalLink";
export * from "./webAddress";
export * from "./interceptLinks";
