import { useRef, type ReactNode } from "react";
import { useHeldStill } from "./useHeldStill";
import "./mascot.css";

/** What the mascot is shown doing; each scene has its props and its motion. */
export type MascotScene = "repository" | "greeting" | "branch" | "cloning" | "commit" | "fetch" | "pull" | "push" | "offline";

export interface MascotProps {
  scene?: MascotScene;
  /** The work of the scene is done: a nod, and the folder opens or closes. */
  ready?: boolean;
  /** Repeats the greeting three times in a ten-second cycle, then rests. */
  loop?: boolean;
  className?: string;
}

const FUR = "#C18459";
const CREAM = "#F1E8D8";
const EAR = "#A86947";
const INK = "#243C2D";
const SAGE = "#79A87B";

type Point = readonly [number, number];

const PIVOTS = {
  tail: [300, 505],
  body: [258, 540],
  head: [262, 268],
  eye: [306, 168],
  upperArm: [262, 332],
  forearm: [326, 372],
} as const satisfies Record<string, Point>;

/** A group turned about a fixed point by the style sheet (class `className`). */
function Joint({ pivot, className, children }: { pivot: Point; className: string; children: ReactNode }) {
  const [x, y] = pivot;
  return (
    <g transform={`translate(${x} ${y})`}>
      <g className={className}>
        <g transform={`translate(${-x} ${-y})`}>{children}</g>
      </g>
    </g>
  );
}

function Folder({ at }: { at: "upper" | "lower" }) {
  const y = at === "upper" ? 40 : 430;
  return (
    <g className={`tw-mascot-folder is-${at}`}>
      <path fill={SAGE} stroke={INK} strokeWidth={4} strokeLinejoin="round" d={`M410 ${y + 18}h38l10 12h58v70h-106Z`} />
      <Joint pivot={[410, y + 100]} className="tw-mascot-lid">
        <path fill={CREAM} stroke={INK} strokeWidth={4} strokeLinejoin="round" d={`M404 ${y + 44}h118l-8 56h-110Z`} />
      </Joint>
    </g>
  );
}

function Cloud({ direction, magnifier }: { direction: "down" | "up"; magnifier: boolean }) {
  return (
    <g className={`tw-mascot-cloud is-${direction}`}>
      <path
        fill={CREAM}
        stroke={INK}
        strokeWidth={4}
        d="M418 112c-20 0-32-14-30-30 2-16 16-26 32-24 6-20 24-30 44-26 16 4 26 16 28 30 16 0 28 12 28 26s-12 24-28 24Z"
      />
      <path stroke={INK} strokeWidth={5} strokeLinecap="round" fill="none" d={direction === "down" ? "M458 128v56m-14-14 14 14 14-14" : "M458 184v-56m-14 14 14-14 14 14"} />
      <circle className="tw-mascot-dot is-first" cx={436} cy={direction === "down" ? 140 : 180} r={6} fill={SAGE} />
      <circle className="tw-mascot-dot is-second" cx={480} cy={direction === "down" ? 140 : 180} r={6} fill={SAGE} />
      {magnifier && (
        <g className="tw-mascot-magnifier" stroke={INK} strokeWidth={5} fill="none" strokeLinecap="round">
          <circle cx={478} cy={236} r={20} fill={CREAM} />
          <path d="M492 250l20 20" />
          <path stroke={SAGE} d="M468 236h20" />
        </g>
      )}
    </g>
  );
}

function Papers() {
  return (
    <g className="tw-mascot-papers" stroke={INK} strokeWidth={4} strokeLinejoin="round">
      <g className="tw-mascot-paper is-back">
        <rect x={420} y={60} width={78} height={96} rx={6} fill={CREAM} transform="rotate(8 459 108)" />
      </g>
      <g className="tw-mascot-paper is-front">
        <rect x={402} y={76} width={78} height={96} rx={6} fill={CREAM} />
        <path stroke={SAGE} d="M416 100h50M416 118h50M416 136h32" />
      </g>
    </g>
  );
}

function BranchFigure() {
  return (
    <g className="tw-mascot-branch" stroke={INK} strokeWidth={5} fill="none" strokeLinecap="round">
      <path d="M430 180V60M430 150c0-34 64-30 64-64" />
      <circle cx={430} cy={180} r={12} fill={CREAM} />
      <circle cx={430} cy={60} r={12} fill={CREAM} />
      <circle cx={494} cy={80} r={12} fill={SAGE} />
    </g>
  );
}

function BrokenLink() {
  return (
    <g className="tw-mascot-link" stroke={INK} strokeWidth={6} fill="none" strokeLinecap="round">
      <rect x={398} y={92} width={62} height={30} rx={15} transform="rotate(-20 429 107)" />
      <rect x={472} y={64} width={62} height={30} rx={15} transform="rotate(-20 503 79)" />
      <path stroke={SAGE} d="M462 56l-6-16M482 124l6 16" />
    </g>
  );
}

function Props({ scene }: { scene: MascotScene }) {
  switch (scene) {
    case "repository":
    case "greeting":
      return <Folder at="upper" />;
    case "branch":
      return <BranchFigure />;
    case "cloning":
      return (
        <>
          <Cloud direction="down" magnifier={false} />
          <Folder at="lower" />
        </>
      );
    case "commit":
      return (
        <>
          <Papers />
          <Folder at="lower" />
        </>
      );
    case "fetch":
      return <Cloud direction="down" magnifier />;
    case "pull":
    case "push":
      return (
        <>
          <Cloud direction={scene === "pull" ? "down" : "up"} magnifier={false} />
          <Folder at="lower" />
        </>
      );
    case "offline":
      return <BrokenLink />;
  }
}

export function Otter({ tail = true }: { tail?: boolean }) {
  return (
    <>
      {tail && (
        <Joint pivot={PIVOTS.tail} className="tw-mascot-tail">
          <path fill={EAR} d="M292 498c64 26 126 28 166-2 20-16 28-36 22-52 12-2 22 12 18 30-8 50-72 86-152 80-30-2-54-16-68-30Z" />
        </Joint>
      )}
      <Joint pivot={PIVOTS.body} className="tw-mascot-body">
        <path fill={FUR} d="M172 520c-20-80-10-180 35-230 30-32 90-32 117 2 40 53 48 148 23 228-15 36-155 36-175 0Z" />
        <ellipse cx={262} cy={444} rx={48} ry={74} fill={CREAM} />
        <ellipse cx={214} cy={548} rx={38} ry={12} fill={EAR} />
        <ellipse cx={306} cy={548} rx={38} ry={12} fill={EAR} />
        <path fill={SAGE} d="M204 292c32 14 88 14 120 0l6 18c-38 16-96 16-132 0Z" />
        <Joint pivot={PIVOTS.head} className="tw-mascot-head">
          <circle cx={208} cy={122} r={17} fill={EAR} />
          <circle cx={296} cy={112} r={16} fill={EAR} />
          <path fill={FUR} d="M190 182c0-46 36-72 76-72s68 20 80 48c26 8 36 32 30 54-8 26-36 34-68 36-26 18-66 22-92 6-22-14-26-40-26-72Z" />
          <path fill={CREAM} d="M298 208c16-16 54-16 70-6 14 12 8 32-10 40-20 8-54 6-68-4-8-10-4-22 8-30Z" />
          <ellipse cx={366} cy={200} rx={12} ry={9} fill={INK} />
          <path fill="none" stroke={INK} strokeWidth={5} strokeLinecap="round" d="M356 222c-6 10-18 12-28 6" />
          <Joint pivot={PIVOTS.eye} className="tw-mascot-eye">
            <ellipse cx={306} cy={168} rx={10} ry={12} fill={INK} />
            <circle cx={309} cy={164} r={3.5} fill={CREAM} />
          </Joint>
        </Joint>
        <Joint pivot={PIVOTS.upperArm} className="tw-mascot-upper-arm">
          <ellipse cx={294} cy={352} rx={50} ry={19} transform="rotate(30 294 352)" fill={EAR} />
          <Joint pivot={PIVOTS.forearm} className="tw-mascot-forearm">
            <ellipse cx={342} cy={404} rx={40} ry={16} transform="rotate(62 342 404)" fill={EAR} />
            <circle cx={358} cy={438} r={16} fill={EAR} />
          </Joint>
        </Joint>
      </Joint>
    </>
  );
}

/** The otter that accompanies the guides, drawn as a jointed figure with the props of its scene. */
export function Mascot({ scene = "repository", ready = false, loop = false, className }: MascotProps) {
  const figure = useRef<SVGSVGElement>(null);
  const still = useHeldStill(figure);
  return (
    <svg
      ref={figure}
      className={["tw-mascot", className].filter(Boolean).join(" ")}
      viewBox="0 0 560 575"
      data-scene={scene}
      data-ready={ready ? "true" : undefined}
      data-loop={loop ? "true" : undefined}
      data-still={still ? "true" : undefined}
      aria-hidden="true"
      focusable="false"
    >
      <g className="tw-mascot-props">
        <Props scene={scene} />
      </g>
      <Otter />
    </svg>
  );
}
