/** "Última apertura: …" for a saved repository's last-opened time (seconds or milliseconds). */
export function formatLastOpened(value: number, now: Date = new Date()): string {
  if (typeof value !== "number" || !Number.isFinite(value)) {
    return "Última apertura desconocida";
  }
  const date = new Date(value < 10_000_000_000 ? value * 1000 : value);
  if (Number.isNaN(date.getTime())) {
    return "Última apertura desconocida";
  }
  const time = new Intl.DateTimeFormat("es", { hour: "2-digit", minute: "2-digit" }).format(date);
  const startOfToday = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const startOfYesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  const startOfTomorrow = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  if (date >= startOfToday && date < startOfTomorrow) {
    return `Última apertura: hoy, ${time}`;
  }
  if (date >= startOfYesterday && date < startOfToday) {
    return `Última apertura: ayer, ${time}`;
  }
  const options: Intl.DateTimeFormatOptions = { day: "numeric", month: "short" };
  if (date.getFullYear() !== now.getFullYear()) {
    options.year = "numeric";
  }
  return `Última apertura: ${new Intl.DateTimeFormat("es", options).format(date)}`;
}

/** Where the recent menu opens beside its options button. */
export function recentMenuPosition(button: { right: number; bottom: number }, viewWidth: number, viewHeight: number) {
  const width = Math.max(200, Math.min(258, viewWidth - 16));
  const x = Math.max(8, Math.min(button.right - width, viewWidth - width - 8));
  const y = Math.max(8, Math.min(button.bottom - 40, viewHeight - 308));
  return { x, y, width };
}
