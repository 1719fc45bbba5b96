import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DecisionList } from './DecisionList';
import type { GateDecisionRecord } from './reasons';

afterEach(() => vi.useRealTimers());

const hoursAgo = (h: number) => new Date(Date.now() - h * 3600_000).toISOString();

describe('DecisionList', () => {
  it('groups by day under Today and Yesterday, newest first, and hides a reason equal to the headline', () => {
    vi.useFakeTimers({ now: new Date('2026-12-16T12:00:00Z'), toFake: ['Date'] });
    const decisions: GateDecisionRecord[] = [
      {
        id: 'old',
        createdAt: hoursAgo(24),
        finalAction: 'drop',
        itemTitle: 'Same words',
        stages: [{ stage: 'rule', action: 'drop', reasonText: 'Same words' }],
      },
      { id: 'new', createdAt: hoursAgo(1), finalAction: 'wake', itemTitle: 'Launch', summaryReason: 'keyword_hit' },
    ];
    render(<DecisionList decisions={decisions} viewerTz="UTC" emptyText="none" />);
    const separators = screen.getAllByRole('separator').map((node) => node.textContent);
    expect(separators).toEqual(['Today', 'Yesterday']);
    const [first, second] = screen.getAllByTestId('gate-decision') as [HTMLElement, HTMLElement];
    expect([first, second].map((row) => row.getAttribute('data-decision-id'))).toEqual(['new', 'old']);
    expect(within(first).getByTestId('gate-reason').textContent).toBe('Keyword hit — instant alert');
    expect(within(second).queryByTestId('gate-reason')).toBeNull();
    // Without stages or a judge part there is nothing to expand.
    expect(within(first).queryByRole('button')).toBeNull();
  });

  it('expands the alert decision, highlighted, and keeps one decision open at a time', () => {
    const decisions: GateDecisionRecord[] = [
      {
        id: 'a',
        createdAt: hoursAgo(2),
        finalAction: 'drop',
        stages: [{ stage: 'semantic', action: 'drop', score: 0.5, band: 'mid', reasonCode: 'semantic_mid' }],
      },
      {
        id: 'b',
        alertId: 'alert-1',
        createdAt: hoursAgo(3),
        finalAction: 'wake',
        stages: [],
        llm: { failed: true, reason: 'timeout', promptHash: 'p1' },
      },
    ];
    render(<DecisionList decisions={decisions} viewerTz="UTC" emptyText="none" highlightAlertId=" alert-1 " />);
    const [b, a] = screen.getAllByTestId('gate-decision') as [HTMLElement, HTMLElement];
    // The alert's decision leads although it is older.
    expect(b.getAttribute('data-decision-id')).toBe('b');
    expect(b.getAttribute('data-highlighted')).toBe('true');
    expect(within(b).getByTestId('gate-details').textContent).toBe('LLM (Fallback on failure): timeout · #p1');
    fireEvent.click(within(a).getByRole('button', { name: 'Show decision details' }));
    expect(within(a).getByTestId('gate-details').textContent).toContain('Relevance · drop · 0.500 · mid');
    expect(within(b).queryByTestId('gate-details')).toBeNull();
  });

  it('shows the empty text', () => {
    render(<DecisionList decisions={[]} viewerTz="UTC" emptyText="No gate decisions yet." />);
    expect(screen.getByText('No gate decisions yet.')).toBeTruthy();
  });
});

describe('decisionRuns', () => {
  it('leads with the alert decision, then newest first, with a separator for each run of one day', async () => {
    const { decisionRuns } = await import('./DecisionList');
    const now = Date.parse('2026-12-16T12:00:00Z');
    const decisions: GateDecisionRecord[] = [
      { id: 'today', createdAt: '2026-12-16T09:00:00Z', finalAction: 'drop' },
      { id: 'alerted', createdAt: '2026-12-01T09:00:00Z', finalAction: 'wake' },
      { id: 'yesterday', createdAt: '2026-12-15T09:00:00Z', finalAction: 'wake' },
    ];
    const runs = decisionRuns(decisions, 'alerted', 'UTC', now);
    expect(runs.map((run) => [run.label, run.items.map((d) => d.id)])).toEqual([
      ['12/1', ['alerted']],
      ['Today', ['today']],
      ['Yesterday', ['yesterday']],
    ]);
    expect(decisionRuns(decisions, null, 'UTC', now).map((run) => run.items[0]?.id)).toEqual([
      'today',
      'yesterday',
      'alerted',
    ]);
  });
});
