import type { ReactNode } from "react";
import "./brand.css";
import { WORDMARK_GLYPHS, WORDMARK_WIDTH } from "./wordmarkGlyphs";

// The otter and the product name. The static form draws the otter in five
// flat layers; the intro form draws the same shapes as a rig of nested joints
// that the style sheet animates (head nod, blink, raised arm, waving paw).

const BODY = "#C18459";
const SHADE = "#A86947";
const LIGHT = "#F1E8D8";
const DARK = "#243C2D";
const GREEN = "#79A87B";

type Point = readonly [number, number];

const PIVOTS = {
  tail: [485, 550],
  body: [380, 580],
  head: [380, 262],
  eye: [450, 175],
  upperArm: [372, 340],
  forearm: [455, 385],
} as const satisfies Record<string, Point>;

// The otter is drawn in its own coordinates and moved into the view box.
const MASCOT_OFFSET = "translate(-200 -105)";

// The outlined name sits to the right of the otter, baseline at y 314.
const WORDMARK_LEFT = 574;
const WORDMARK_BASELINE = 314;
// About 630 units wide in the view box.
const WORDMARK_SCALE = Math.round((630 / WORDMARK_WIDTH) * 1000) / 1000;
const WORDMARK_PATH = WORDMARK_GLYPHS.join("");

const tail = (
  <path
    fill={SHADE}
    d="M440 500C520 530 600 548 660 538C700 530 720 505 724 470C736 462 752 474 750 492C748 545 702 590 630 594C560 598 490 580 430 555Z"
  />
);

const commitNodes = (
  <g stroke={DARK} strokeWidth={4}>
    <path fill="none" d="M540 556Q570 566 600 570Q630 570 660 564Q690 556 712 536" />
    <circle cx={540} cy={556} r={12} fill={LIGHT} />
    <circle cx={600} cy={570} r={12} fill={LIGHT} />
    <circle cx={660} cy={564} r={12} fill={GREEN} />
    <circle cx={712} cy={536} r={12} fill={LIGHT} />
  </g>
);

const body = (
  <>
    <path
      fill={BODY}
      d="M298 556C268 470 276 368 324 306C352 272 420 268 448 302C494 360 508 470 474 556C452 596 318 596 298 556Z"
    />
    <path
      fill={SHADE}
      d="M324 306C284 362 270 470 298 556C310 582 348 592 380 592C338 580 318 546 314 490C308 430 316 360 324 306Z"
    />
    <ellipse cx={340} cy={586} rx={40} ry={12} fill={SHADE} />
    <ellipse cx={436} cy={586} rx={40} ry={12} fill={SHADE} />
  </>
);

const chest = (
  <path
    fill={LIGHT}
    d="M398 396C434 396 452 440 451 488C450 532 428 556 398 556C368 556 347 532 346 488C345 440 362 396 398 396Z"
  />
);

const head = (
  <>
    <circle cx={352} cy={138} r={17} fill={SHADE} />
    <circle cx={432} cy={126} r={16} fill={SHADE} />
    <path
      fill={BODY}
      d="M334 188C334 142 370 118 410 118C450 118 476 138 490 166C518 174 530 198 524 220C516 246 488 256 456 258C430 276 392 282 364 266C340 252 334 222 334 188Z"
    />
  </>
);

const face = (
  <>
    <path
      fill={LIGHT}
      d="M436 214C452 198 492 196 512 206C528 216 524 240 504 250C484 260 448 258 432 246C422 236 426 222 436 214Z"
    />
    <ellipse cx={514} cy={204} rx={14} ry={10} fill={DARK} />
    <path
      fill="none"
      stroke={DARK}
      strokeWidth={5}
      strokeLinecap="round"
      d="M506 226C500 236 488 238 478 232"
    />
  </>
);

const eye = (
  <>
    <ellipse cx={450} cy={175} rx={11} ry={13} fill={DARK} />
    <circle cx={454} cy={170} r={3.5} fill={LIGHT} />
  </>
);

const upperArm = (
  <ellipse cx={412} cy={362} rx={62} ry={24} transform="rotate(28.5 412 362)" fill={SHADE} />
);

const forearm = (
  <>
    <ellipse cx={477.5} cy={424} rx={52} ry={19} transform="rotate(60 477.5 424)" fill={SHADE} />
    <circle cx={500} cy={463} r={19} fill={SHADE} />
  </>
);

/**
 * A group moved to its pivot, turned by its animation class and moved back,
 * so that the animated rotation or scale happens about the pivot.
 */
function Joint({
  pivot,
  className,
  children,
}: {
  pivot: Point;
  className: string;
  children: ReactNode;
}) {
  const [x, y] = pivot;
  return (
    <g transform={`translate(${x} ${y})`}>
      <g className={className}>
        <g transform={`translate(${-x} ${-y})`}>{children}</g>
      </g>
    </g>
  );
}

function StaticMascot() {
  return (
    <g transform={MASCOT_OFFSET}>
      <g className="twq-layer-tail">{tail}</g>
      <g className="twq-layer-body">
        {body}
        {upperArm}
        {forearm}
      </g>
      <g className="twq-layer-head">{head}</g>
      <g className="twq-layer-face">
        {face}
        {chest}
        {eye}
      </g>
      <g className="twq-layer-nodes">{commitNodes}</g>
    </g>
  );
}

function MascotRig() {
  return (
    <g transform={MASCOT_OFFSET}>
      <Joint pivot={PIVOTS.tail} className="twq-tail">
        {tail}
        {commitNodes}
      </Joint>
      <Joint pivot={PIVOTS.body} className="twq-body">
        {body}
        {chest}
        <Joint pivot={PIVOTS.head} className="twq-head">
          {head}
          {face}
          <Joint pivot={PIVOTS.eye} className="twq-eye">
            {eye}
          </Joint>
        </Joint>
        <Joint pivot={PIVOTS.upperArm} className="twq-upper">
          {upperArm}
          <Joint pivot={PIVOTS.forearm} className="twq-forearm">
            {forearm}
          </Joint>
        </Joint>
      </Joint>
    </g>
  );
}

export interface BrandMarkProps {
  /** Plays the short intro of the start-up window. */
  intro?: boolean;
  className?: string;
}

export function BrandMark({ intro = false, className }: BrandMarkProps) {
  return (
    <svg
      className={className ? `tarnwick-brand ${className}` : "tarnwick-brand"}
      viewBox="0 0 1220 500"
      role="img"
      aria-label="Tarnwick"
      focusable="false"
      data-intro={intro ? "true" : "false"}
      xmlns="http://www.w3.org/2000/svg"
    >
      {intro ? <MascotRig /> : <StaticMascot />}
      <g className="twq-wordmark" role="img" aria-label="Tarnwick">
        <path
          transform={`translate(${WORDMARK_LEFT} ${WORDMARK_BASELINE}) scale(${WORDMARK_SCALE})`}
          d={WORDMARK_PATH}
        />
      </g>
    </svg>
  );
}
