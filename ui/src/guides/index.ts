export { IntroductionLayers } from "./IntroductionLayers";
export { Mascot, type MascotProps, type MascotScene } from "../shared/mascot";
export { MascotPeek, type PeekMood } from "../shared/mascot";
export { useIntroduction, type Introduction, type IntroductionHost } from "./useIntroduction";
export { LazyUserManual } from "./LazyUserManual";
