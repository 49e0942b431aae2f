// Lint of the interface: the recommended JavaScript and TypeScript rules and
// the rules of hooks, over the sources, their tests and this configuration.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      // A key is left out of a record by destructuring it into a name that is not used.
      "@typescript-eslint/no-unused-vars": ["error", { ignoreRestSiblings: true }],
      // Paths, addresses and names are checked for control characters on purpose, with
      // expressions that name them.
      "no-control-regex": "off",
    },
  },
  {
    // Screens reach the backend through the clients of shared/backend/clients, which read
    // each answer once. The conflict dialog still calls the gateway.
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/shared/backend/**", "src/shared/identity/**", "**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/shared/backend", "**/backend", "**/shared/backend/gateway", "**/backend/gateway", "**/backend/services"],
              importNames: ["BackendGateway", "MergeService", "RemoteBranchService"],
              message: "Use the area's client from shared/backend/clients.",
            },
          ],
        },
      ],
    },
  },
);
