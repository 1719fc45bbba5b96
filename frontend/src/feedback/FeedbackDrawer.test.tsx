import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '@/api';
import { noticeStore } from '@/kit';
import { QueryProvider } from '@/query';
import type { FeedbackInit } from './feedback';

const post = vi.hoisted(() => vi.fn());
vi.mock('./feedback', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./feedback')>()),
  submitMonitorQualityFeedback: post,
}));
const { FeedbackDrawer: MonitorQualityFeedbackDialog } = await import('./FeedbackDrawer');

afterEach(() => {
  post.mockReset();
  noticeStore.getState().hide();
});

const evidenceInit: FeedbackInit = {
  monitorId: 'm1',
  defaultCategory: 'false_positive',
  subjectType: 'feed_item',
  sourceSurface: 'timeline_evidence',
  feedItemId: 'f1',
  relevanceScore: 0.62,
  recentHours: 2160,
};

function open(init: FeedbackInit, onClose = vi.fn()) {
  render(
    <MemoryRouter>
      <MonitorQualityFeedbackDialog open init={init} onClose={onClose} />
    </MemoryRouter>,
    { wrapper: QueryProvider },
  );
  return onClose;
}

const submit = () => act(async () => fireEvent.click(screen.getByRole('button', { name: 'Submit feedback' })));

describe('the monitor-quality feedback dialog', () => {
  it('shows the threshold hint for a relevant item until another category is chosen', () => {
    open(evidenceInit);
    expect(screen.getByRole('button', { name: 'False match / noise', pressed: true })).toBeTruthy();
    expect(screen.getByTestId('feedback-threshold-hint').textContent).toContain('62%');
    fireEvent.click(screen.getByRole('button', { name: 'Other' }));
    expect(screen.queryByTestId('feedback-threshold-hint')).toBeNull();
  });

  it('holds back a required description of nine characters and sends ten', async () => {
    const onClose = open({ monitorId: 'm1', subjectType: 'monitor_overall', sourceSurface: 'monitor_intel' });
    fireEvent.click(screen.getByRole('button', { name: 'Missed important update' }));
    const text = screen.getByLabelText('Details (required, at least 10 characters)');
    expect(text.getAttribute('aria-required')).toBe('true');
    fireEvent.change(text, { target: { value: '123456789' } });
    await submit();
    expect(screen.getByRole('alert').textContent).toBe('Please add a few words (at least 10 characters).');
    expect(post).not.toHaveBeenCalled();

    post.mockResolvedValue({ duplicate: false });
    fireEvent.change(text, { target: { value: '1234567890' } });
    await submit();
    expect(post).toHaveBeenCalledTimes(1);
    expect(post.mock.calls[0]?.[0]).toMatchObject({ category: 'false_negative', body: '1234567890' });
    expect(onClose).toHaveBeenCalled();
    expect(noticeStore.getState().notice?.message).toBe(
      'Got it. We’ll use this to improve matching and sources. Thank you.',
    );
  });

  it('opens as a source request and answers a duplicate with its own notice', async () => {
    open({
      monitorId: 'm1',
      subjectType: 'monitor_overall',
      sourceSurface: 'monitor_intel',
      defaultCategory: 'source_request',
    });
    expect(screen.getByRole('heading', { name: 'Which sources should we watch?' })).toBeTruthy();
    expect(
      screen.getByText('After you submit, we will handle this manually and email you the outcome either way.'),
    ).toBeTruthy();
    const text = screen.getByPlaceholderText('e.g. a news page, RSS URL, or X handle @xxx…');
    fireEvent.change(text, { target: { value: 'https://example.org/feed.xml' } });
    post.mockResolvedValue({ duplicate: true });
    await submit();
    expect(noticeStore.getState().notice?.message).toBe('We already have this feedback on file.');
  });

  it('keeps the dialog and the text when the service refuses', async () => {
    const onClose = open({ monitorId: 'm1', subjectType: 'monitor_overall', sourceSurface: 'monitor_intel' });
    fireEvent.change(screen.getByLabelText('Details (optional)'), { target: { value: 'too noisy' } });
    post.mockRejectedValue(new ApiError('Too many feedback requests', 429));
    await submit();
    expect(screen.getByRole('alert').textContent).toBe('Too many feedback requests');
    expect((screen.getByLabelText('Details (optional)') as HTMLTextAreaElement).value).toBe('too noisy');
    expect(onClose).not.toHaveBeenCalled();
  });
});
