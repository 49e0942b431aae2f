// The toast queue: one shown toast, a first-in first-out queue behind it,
// and the close timer of the shown one. Toasts held back (a card offering to open what is
// already open) wait in the queue, unseen and without a timer, while the others show.

import type { ToastAction } from "../shared/notify";

export type ToastType = "success" | "info" | "warning" | "error" | "progress";

export interface ToastInput {
  type: ToastType;
  title: string;
  message?: string;
  action?: ToastAction;
  persistent?: boolean;
  duration?: number;
  groupKey?: string;
  /** The message is shown whole, never cut to its first lines. */
  whole?: boolean;
  /** Technical text (what Git wrote) the card keeps folded behind "Ver detalles". */
  details?: string;
}

export interface Toast extends ToastInput {
  id: number;
  persistent: boolean;
  repeatCount: number;
}

export type ToastChange = Partial<Omit<ToastInput, "groupKey">>;

export interface ToastHandle {
  readonly id: number;
  update(change: ToastChange): void;
  success(title: string, message?: string, options?: ToastChange): void;
  info(title: string, message?: string, options?: ToastChange): void;
  warning(title: string, message?: string, options?: ToastChange): void;
  error(title: string, message?: string, options?: ToastChange): void;
  progress(title: string, message?: string, options?: ToastChange): void;
  dismiss(): void;
}

export const DEFAULT_DURATIONS: Readonly<Record<Exclude<ToastType, "progress">, number>> = {
  success: 2200,
  info: 2600,
  warning: 4400,
  error: 5600,
};

export const OPERATION_GROUP = "active-git-operation";

function defaultPersistence(type: ToastType, action: ToastAction | undefined): boolean {
  return type === "progress" || (type === "error" && action !== undefined);
}

export interface Timers {
  now(): number;
  set(callback: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: Timers = {
  now: () => Date.now(),
  set: (callback, ms) => setTimeout(callback, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export class ToastStore {
  private shown: Toast | null = null;
  private snapshot: Toast | null = null;
  private queue: Toast[] = [];
  private nextId = 1;
  private timer: unknown = null;
  private deadline = 0;
  private pausedRemaining: number | null = null;
  private heldBack: ((toast: Toast) => boolean) | null = null;
  private readonly listeners = new Set<(toast: Toast | null) => void>();
  private readonly timers: Timers;

  constructor(timers: Timers = realTimers) {
    this.timers = timers;
  }

  /** The shown toast as a snapshot that changes identity with every change. */
  current(): Toast | null {
    return this.snapshot;
  }

  queued(): readonly Toast[] {
    return this.queue;
  }

  subscribe(listener: (toast: Toast | null) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  show(input: ToastInput): ToastHandle {
    if (input.groupKey !== undefined) {
      const grouped = [this.shown, ...this.queue].find((toast) => toast?.groupKey === input.groupKey);
      if (grouped) {
        this.merge(grouped, input, true);
        this.changed(grouped);
        return this.handle(grouped.id);
      }
    }
    const toast: Toast = {
      id: this.nextId++,
      type: input.type,
      title: input.title,
      message: input.message,
      action: input.action,
      persistent: input.persistent ?? defaultPersistence(input.type, input.action),
      duration: input.duration,
      groupKey: input.groupKey,
      whole: input.whole,
      details: input.details,
      repeatCount: 1,
    };
    if (this.shown === null && !this.isHeld(toast)) {
      this.shown = toast;
      this.startTimer();
    } else {
      this.queue.push(toast);
    }
    this.notify();
    return this.handle(toast.id);
  }

  update(id: number, change: ToastChange): void {
    const toast = this.find(id);
    if (!toast) {
      return;
    }
    this.merge(toast, change, false);
    this.changed(toast);
  }

  dismiss(id: number): void {
    if (this.shown?.id === id) {
      this.stopTimer();
      this.pausedRemaining = null;
      this.shown = this.takeNext();
      this.startTimer();
      this.notify();
      return;
    }
    const before = this.queue.length;
    this.queue = this.queue.filter((toast) => toast.id !== id);
    if (this.queue.length !== before) {
      this.notify();
    }
  }

  clear(): void {
    this.stopTimer();
    this.pausedRemaining = null;
    this.shown = null;
    this.queue = [];
    this.notify();
  }

  pause(id: number): void {
    if (this.shown?.id !== id || this.timer === null) {
      return;
    }
    this.pausedRemaining = Math.max(0, this.deadline - this.timers.now());
    this.stopTimer();
  }

  resume(id: number): void {
    if (this.shown?.id !== id || this.pausedRemaining === null) {
      return;
    }
    const remaining = this.pausedRemaining;
    this.pausedRemaining = null;
    this.startTimer(remaining);
  }

  /**
   * Holds back the toasts `match` picks (null: none): the shown one among them goes back to the
   * queue's front, its timer stopped, and the first toast not held shows in its place. Once the
   * hold is lifted, a held toast shows when its turn comes, with its whole time.
   */
  holdBack(match: ((toast: Toast) => boolean) | null): void {
    this.heldBack = match;
    if (this.settle()) this.notify();
  }

  /** Puts the shown toast back if it is held, and shows the next one not held; true if that changed the shown one. */
  private settle(): boolean {
    const shown = this.shown;
    if (shown !== null && !this.isHeld(shown)) return false;
    if (shown !== null) {
      this.stopTimer();
      this.pausedRemaining = null;
      this.queue.unshift(shown);
    }
    this.shown = this.takeNext();
    if (this.shown === shown) return false;
    this.startTimer();
    return true;
  }

  private isHeld(toast: Toast): boolean {
    return this.heldBack?.(toast) ?? false;
  }

  /** Takes the first queued toast not held back out of the queue. */
  private takeNext(): Toast | null {
    const index = this.queue.findIndex((toast) => !this.isHeld(toast));
    return index < 0 ? null : (this.queue.splice(index, 1)[0] ?? null);
  }

  /** After a toast changed: the shown one's timer starts again. */
  private changed(toast: Toast): void {
    if (toast === this.shown) {
      this.pausedRemaining = null;
      this.startTimer();
    }
    this.settle();
    this.notify();
  }

  private find(id: number): Toast | undefined {
    return [this.shown, ...this.queue].find((toast): toast is Toast => toast?.id === id);
  }

  private merge(toast: Toast, change: ToastChange, fromGroupedShow: boolean): void {
    const same =
      (change.type === undefined || change.type === toast.type) &&
      (change.title === undefined || change.title === toast.title) &&
      (change.message === undefined || change.message === toast.message);
    const typeChanged = change.type !== undefined && change.type !== toast.type;
    if (change.type !== undefined) toast.type = change.type;
    if (change.title !== undefined) toast.title = change.title;
    if (change.message !== undefined) toast.message = change.message;
    if (change.action !== undefined) toast.action = change.action;
    if (change.duration !== undefined) toast.duration = change.duration;
    if (change.whole !== undefined) toast.whole = change.whole;
    // The details belong to the text they explain: a new title takes its own, or none.
    if (change.details !== undefined || change.title !== undefined) toast.details = change.details;
    if (change.persistent !== undefined) {
      toast.persistent = change.persistent;
    } else if (typeChanged || change.action !== undefined) {
      toast.persistent = defaultPersistence(toast.type, toast.action);
    }
    toast.repeatCount = fromGroupedShow && same ? toast.repeatCount + 1 : fromGroupedShow ? 1 : toast.repeatCount;
  }

  private startTimer(remaining?: number): void {
    this.stopTimer();
    const toast = this.shown;
    if (!toast || toast.persistent || toast.type === "progress") {
      return;
    }
    const duration = remaining ?? toast.duration ?? DEFAULT_DURATIONS[toast.type];
    if (duration <= 0) {
      return;
    }
    this.deadline = this.timers.now() + duration;
    const id = toast.id;
    this.timer = this.timers.set(() => {
      this.timer = null;
      this.dismiss(id);
    }, duration);
  }

  private stopTimer(): void {
    if (this.timer !== null) {
      this.timers.clear(this.timer);
      this.timer = null;
    }
  }

  private notify(): void {
    this.snapshot = this.shown ? { ...this.shown } : null;
    for (const listener of this.listeners) {
      listener(this.snapshot);
    }
  }

  private handle(id: number): ToastHandle {
    const typed = (type: ToastType) => (title: string, message?: string, options: ToastChange = {}) =>
      this.update(id, { ...options, type, title, message: message ?? "" });
    return {
      id,
      update: (change) => this.update(id, change),
      success: typed("success"),
      info: typed("info"),
      warning: typed("warning"),
      error: typed("error"),
      progress: typed("progress"),
      dismiss: () => this.dismiss(id),
    };
  }
}
