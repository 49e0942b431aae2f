// Test set-up shared by every interface test: asynchronous queries wait long enough for lazily
// loaded parts (Markdown, PDF) on a busy machine, while a truly missing element still fails.
import { configure } from "@testing-library/react";

configure({ asyncUtilTimeout: 5000 });
