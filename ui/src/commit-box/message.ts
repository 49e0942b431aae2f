// The commit message as a summary and a description, and the message text
// shared by every commit box of one repository.

import { useReducer } from "react";
import { createKeyedStore } from "./keyedStore";

export const MESSAGE_LIMIT = 500;
export const COUNTER_FROM = 400;

export interface MessageParts {
  summary: string;
  description: string;
}

/** The summary is the text before the first blank line, the description the text after it. */
export function splitMessage(message: string): MessageParts {
  const at = message.indexOf("\n\n");
  if (at < 0) return { summary: message, description: "" };
  return { summary: message.slice(0, at), description: message.slice(at + 2) };
}

export function joinMessage(parts: MessageParts): string {
  return parts.description === "" ? parts.summary : `${parts.summary}\n\n${parts.description}`;
}

/** The most characters of the summary next to a description. */
export function summaryLimit(description: string): number {
  return Math.max(0, MESSAGE_LIMIT - description.length - (description === "" ? 0 : 2));
}

/** The most characters of the description next to a summary. */
export function descriptionLimit(summary: string): number {
  return Math.max(0, MESSAGE_LIMIT - summary.length - 2);
}

export function firstLine(message: string): string {
  return message.split("\n")[0] ?? "";
}

const messages = createKeyedStore("");

export function getCommitMessage(root: string): string {
  return messages.get(root);
}

export function setCommitMessage(root: string, message: string) {
  messages.set(root, message);
}

/**
 * The message being written for a repository, the same in every box that shows it. The box
 * that changes it draws the change at once, within the input that made it: a box just mounted
 * hears of the stored message only once its subscription has started, after its first frame,
 * and until then React puts a field back to the text the box was drawn with as soon as the
 * input has been handled, so each key typed meanwhile would replace the one before.
 */
export function useCommitMessage(root: string): [string, (message: string) => void] {
  const [, drawAgain] = useReducer((count: number) => count + 1, 0);
  return [
    messages.useValue(root),
    (next: string) => {
      setCommitMessage(root, next);
      drawAgain();
    },
  ];
}
