export type QueryFields = Record<string, string | number | null | undefined>;

/**
 * Writes the fields in the order the caller lists them, leaving out absent
 * values; the service reads them positionally in its logs and tests compare
 * whole paths, so the order is part of the contract.
 */
export function buildQuery(fields: QueryFields): string {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(fields)) {
    if (value === undefined || value === null) continue;
    if (typeof value === 'number' && !Number.isFinite(value)) continue;
    query.append(key, String(value));
  }
  const text = query.toString();
  return text === '' ? '' : `?${text}`;
}

/** A query handed over whole is used unchanged, with its leading question mark. */
export function wholeQuery(query: string): string {
  const text = query.trim();
  if (text === '' || text === '?') return '';
  return text.startsWith('?') ? text : `?${text}`;
}

export function encodeId(id: string): string {
  return encodeURIComponent(id);
}
