// Test set-up shared by every interface test: asynchronous queries wait long enough for lazily
// loaded parts (Markdown, PDF) on a busy machine, while a truly missing element still fails,
// with its own message, before the test's limit (both set in vite.config.ts).
import { configure } from "@testing-library/react";
import { inject } from "vitest";

declare module "vitest" {
  export interface ProvidedContext {
    asyncWaitMs: number;
  }
}

configure({ asyncUtilTimeout: inject("asyncWaitMs") });
