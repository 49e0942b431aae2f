import { memo } from "react";
import { railDrawing, type RailInput } from "./rail";

/**
 * One row's cell of the commit graph. Lines are drawn in a drawing that
 * stretches over the row's height (one horizontal unit per pixel, 100 units
 * from top to bottom); dots, rings and tip markers are placed over it so
 * they stay round whatever the row's height.
 */
export const CommitGraphRail = memo(function CommitGraphRail(props: RailInput) {
  const { width, shapes } = railDrawing(props);
  return (
    <div className="commit-graph-rail" style={{ width }} aria-hidden="true">
      <svg width={width} height="100%" viewBox={`0 0 ${width} 100`} preserveAspectRatio="none" focusable="false">
        {shapes.map((shape, index) =>
          shape.kind === "line" ? (
            <path
              key={index}
              d={shape.d}
              fill="none"
              stroke={shape.color}
              className={`graph-line is-${shape.variant}`}
              vectorEffect="non-scaling-stroke"
            />
          ) : null,
        )}
      </svg>
      {shapes.map((shape, index) =>
        shape.kind === "line" ? null : (
          <span
            key={index}
            className={`graph-${shape.kind}`}
            style={{ left: shape.cx, top: `${shape.cy}%`, ["--graph-color" as string]: shape.color }}
          />
        ),
      )}
    </div>
  );
});
