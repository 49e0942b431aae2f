export { CommitGraphRail } from "./CommitGraphRail";
export * from "./layout";
export { railDrawing, laneX } from "./rail";
export type { RailInput, RailShape } from "./rail";
