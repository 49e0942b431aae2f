// The diff viewer is shown by several areas (the commit detail, the
// comparison, the working-tree review); they reach it through here.
export * from "../diff";
