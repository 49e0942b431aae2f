// Counted words in Spanish: "1 archivo", "2 archivos".

/** The singular form when `count` is one, else the plural form. */
export function countedWord(count: number, one: string, several: string): string {
  return count === 1 ? one : several;
}

/** `count` followed by the singular form when it is one, else by the plural form. */
export function counted(count: number, one: string, several: string): string {
  return `${count} ${countedWord(count, one, several)}`;
}
