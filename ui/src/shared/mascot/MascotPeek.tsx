import { useRef } from "react";
import { Otter } from "./Mascot";
import { useHeldStill } from "./useHeldStill";
import "./mascot.css";

export type PeekMood = "home" | "clean" | "pending";

/** The mascot's head and shoulders, mirrored and cut at the bottom edge, as a watermark. */
export function MascotPeek({ mood = "home", className }: { mood?: PeekMood; className?: string }) {
  const figure = useRef<SVGSVGElement>(null);
  const still = useHeldStill(figure);
  return (
    <svg
      ref={figure}
      className={["tw-mascot", "tw-mascot-peek", className].filter(Boolean).join(" ")}
      viewBox="150 90 300 300"
      data-mood={mood}
      data-still={still ? "true" : undefined}
      aria-hidden="true"
      focusable="false"
    >
      <g transform="translate(560 0) scale(-1 1)">
        <Otter tail={false} />
      </g>
    </svg>
  );
}
