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
      { id: 'old', createdAt: hoursAgo(24), finalAction: 'drop', itemTitle: 'Same words', stages: [{ stage: 'rule', action: 'drop', reasonText: 'Same words' }] },
      { id: 'new', createdAt: hoursAgo(1), finalAction: 'wake', itemTitle: 'Launch', summaryReason: 'keyword_hit' },
    ];
    render(<DecisionList decisions={decisions} viewerTz="UTC" emptyText="none" />);
    const separators = screen.getAllByRole('separator').map((node) => node.textContent);
    expect(separators).toEqual(['Today', 'Yesterday']);
    const rows = screen.getAllByTestId('gate-decision');
    expect(rows.map((row) => row.getAttribute('data-decision-id'))).toEqual(['new', 'old']);
    expect(within(rows[0]).getByTestId('gate-reason').textContent).toBe('Keyword hit — instant alert');
    expect(within(rows[1]).queryByTestId('gate-reason')).toBeNull();
    // Without stages or a judge part there is nothing to expand.
    expect(within(rows[0]).queryByRole('button')).toBeNull();
  });

  it('expands the alert decision, highlighted, and keeps one decision open at a time', () => {
    const decisions: GateDecisionRecord[] = [
      { id: 'a', createdAt: hoursAgo(2), finalAction: 'drop', stages: [{ stage: 'semantic', action: 'drop', score: 0.5, band: 'mid', reasonCode: 'semantic_mid' }] },
      { id: 'b', alertId: 'alert-1', createdAt: hoursAgo(3), finalAction: 'wake', stages: [], llm: { failed: true, reason: 'timeout', promptHash: 'p1' } },
    ];
    render(<DecisionList decisions={decisions} viewerTz="UTC" emptyText="none" highlightAlertId=" alert-1 " />);
    const [a, b] = screen.getAllByTestId('gate-decision');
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
