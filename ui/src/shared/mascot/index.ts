// The mascot: the whole figure in its scenes and the peeking watermark, shown by many areas.
export { Mascot, type MascotProps, type MascotScene } from "./Mascot";
export { MascotPeek, type PeekMood } from "./MascotPeek";
