import { Otter } from "./Mascot";
import "./mascot.css";

export type PeekMood = "home" | "clean" | "pending";

/** The mascot's head and shoulders, mirrored and cut at the bottom edge, as a watermark. */
export function MascotPeek({ mood = "home", className }: { mood?: PeekMood; className?: string }) {
  return (
    <svg className={["tw-mascot", "tw-mascot-peek", className].filter(Boolean).join(" ")} viewBox="150 90 300 300" data-mood={mood} aria-hidden="true" focusable="false">
      <g transform="translate(560 0) scale(-1 1)">
        <Otter tail={false} />
      </g>
    </svg>
  );
}
