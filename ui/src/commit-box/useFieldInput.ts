// A text field's input, taken from the field itself as well as through
// React's change handling. A commit box mounted anew (the view switched from
// the history to the changes, or back) could get its first input before React
// took it as a change; the box's next render then wrote the empty stored
// message back into the field and the text was lost. Listening on the field
// stores the text in every case; React's own handler stores the same text
// again, which changes nothing.

import { useCallback, useLayoutEffect, useRef } from "react";

/** A callback ref for the field that hands every input's text to `onInput`. */
export function useFieldInput<T extends HTMLInputElement | HTMLTextAreaElement>(onInput: (value: string) => void): (field: T | null) => (() => void) | undefined {
  const latest = useRef(onInput);
  useLayoutEffect(() => {
    latest.current = onInput;
  });
  return useCallback((field: T | null) => {
    if (!field) return undefined;
    const listener = () => latest.current(field.value);
    field.addEventListener("input", listener);
    return () => field.removeEventListener("input", listener);
  }, []);
}
