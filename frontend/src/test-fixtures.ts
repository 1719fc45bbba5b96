import type { MonitorRecord } from '@/monitors/model';

/** A ready monitor record for unit tests; `fields` override any part of it. */
export function monitorRecord(id: string, fields: Partial<MonitorRecord> = {}): MonitorRecord {
  return {
    id,
    title: `Monitor ${id}`,
    createStatus: 'ready',
    createStep: 'done',
    createdAt: '2026-01-01T00:00:00Z',
    updatedAt: '2026-01-01T00:00:00Z',
    sourceIds: ['s1'],
    ...fields,
  };
}
