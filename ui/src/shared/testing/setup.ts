// Test set-up shared by every interface test: asynchronous queries wait long enough for lazily
// loaded parts (Markdown, PDF) on a busy machine, while a truly missing element still fails,
// with its own message, before the test's limit.
import { configure } from "@testing-library/react";
import { ASYNC_WAIT_MS } from "./timeouts";

configure({ asyncUtilTimeout: ASYNC_WAIT_MS });
