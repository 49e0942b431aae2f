export { IntroductionLayers } from "./IntroductionLayers";
export { Mascot, type MascotProps, type MascotScene } from "./Mascot";
export { MascotPeek, type PeekMood } from "./MascotPeek";
export { useIntroduction, type Introduction, type IntroductionHost } from "./useIntroduction";
export { LazyUserManual } from "./LazyUserManual";
