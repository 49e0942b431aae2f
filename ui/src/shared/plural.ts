// Counted words in Spanish: "1 archivo", "2 archivos".

/** `count` followed by the singular form when it is one, else by the plural form. */
export function counted(count: number, one: string, several: string): string {
  return `${count} ${count === 1 ? one : several}`;
}
