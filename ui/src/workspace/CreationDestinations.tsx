// The destination list "Destino" of the repository-creation dialog: one entry per place a
// repository can be created, and one region per entry. Every panel stays mounted while the
// dialog is open, so what the user typed survives a change of destination; only the chosen
// one is shown.

import type { ReactNode } from "react";
import "./creationDestinations.css";

export interface CreationDestination {
  /** Stable key of the destination ("local", "github", "gitlab", "bitbucket"). */
  key: string;
  /** The entry's text in the list. */
  label: string;
  /** A second, smaller line of the entry. */
  detail?: string;
  /** Accessible name of the region that holds the panel. */
  region: string;
  /** The dialog's information tip while this destination is chosen. */
  info: ReactNode;
  /** The panel, told whether its destination is the chosen one. */
  panel(active: boolean): ReactNode;
}

export interface CreationDestinationsProps {
  destinations: readonly CreationDestination[];
  chosen: string;
  onChoose(key: string): void;
  /** A creation runs: the list cannot change. */
  busy: boolean;
}

/** The id of a destination's entry in the list. */
export const destinationEntryId = (key: string): string => `create-destination-${key}`;

export function CreationDestinations({ destinations, chosen, onChoose, busy }: CreationDestinationsProps) {
  return (
    <div className="creation-destinations">
      <nav className="creation-destination-list" aria-labelledby="creation-destination-caption">
        <p className="creation-destination-caption" id="creation-destination-caption">
          Destino
        </p>
        {destinations.map((destination) => (
          <button
            key={destination.key}
            id={destinationEntryId(destination.key)}
            type="button"
            className={`creation-destination${destination.key === chosen ? " is-active" : ""}`}
            aria-pressed={destination.key === chosen}
            disabled={busy}
            onClick={() => destination.key !== chosen && onChoose(destination.key)}
          >
            <span>{destination.label}</span>
            {destination.detail ? <small>{destination.detail}</small> : null}
          </button>
        ))}
      </nav>
      {destinations.map((destination) => (
        <section
          key={destination.key}
          className="creation-destination-panel"
          role="region"
          aria-label={destination.region}
          hidden={destination.key !== chosen}
        >
          {destination.panel(destination.key === chosen)}
        </section>
      ))}
    </div>
  );
}
