import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { ApiError } from '@/api';
import type { MonitorRecord } from '@/monitorModel';
import { createQueryClient, QueryProvider, type QueryClient } from '@/query';
import { deferred, installStoreShell, monitorRecord } from '@/test-fixtures';

import { translate } from '@/i18n';
import { ALWAYS_ALERT_KEY, resetQuietHoursForTests } from '@/quiet';
import { sessionStore } from '@/session';

const api = vi.hoisted(() => ({
  getMonitor: vi.fn(),
  updateTopicScope: vi.fn(),
  updateJudge: vi.fn(),
  resetCriteriaPrompt: vi.fn(),
  setPushPreference: vi.fn(),
  updateSubscription: vi.fn(),
}));
vi.mock('@/monitorModel', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/monitorModel')>()),
  ...api,
}));

const { tabFromQuery, scopeChanged, judgeChanged, footerStatus, cutText } = await import('./logic');
const { MonitorSettingsPage } = await import('./MonitorSettingsPage');

describe('settings logic', () => {
  it.each([
    ['match', 'match'],
    ['sensitivity', 'match'],
    ['gate', 'match'],
    ['scope', 'scope'],
    ['Match', 'scope'],
    ['', 'scope'],
    [null, 'scope'],
  ])('tab %j reads as %s', (query, tab) => {
    expect(tabFromQuery(query)).toBe(tab);
  });

  const base = { focus: ['a', 'b'], exclude: ['x'], notes: 'n' };
  it.each([
    ['the same values', base, false],
    ['another order (a removed and re-added entry)', { ...base, focus: ['b', 'a'] }, true],
    ['other letter case', { ...base, exclude: ['X'] }, true],
    ['an extra entry', { ...base, exclude: ['x', 'y'] }, true],
    ['other notes', { ...base, notes: 'n ' }, true],
  ])('scope with %s is changed: %s', (_name, edited, changed) => {
    expect(scopeChanged(edited, base)).toBe(changed);
  });

  it('judge changes in either field, and the footer names the changed parts in order', () => {
    const judge = { quoteMaxLength: 4000, criteriaPrompt: '' };
    expect(judgeChanged({ ...judge }, judge)).toBe(false);
    expect(judgeChanged({ ...judge, quoteMaxLength: 200 }, judge)).toBe(true);
    expect(judgeChanged({ ...judge, criteriaPrompt: 'x' }, judge)).toBe(true);
    expect(footerStatus(false, false, false)).toBe('Saved');
    expect(footerStatus(false, true, true)).toBe('Unsaved · focus area · Judgment criteria');
    expect(footerStatus(false, false, true)).toBe('Unsaved · Judgment criteria');
    expect(footerStatus(true, true, true)).toBe(
      'Official shared monitor — settings are read-only. You can unsubscribe.',
    );
  });

  it('cuts long texts without splitting a surrogate pair', () => {
    expect(cutText('x'.repeat(2001), 2000)).toHaveLength(2000);
    expect(cutText(`${'x'.repeat(1999)}😀`, 2000)).toBe('x'.repeat(1999));
  });
});

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname + location.search}</p>;
}

function renderAt(path: string, client?: QueryClient) {
  return render(
    <QueryProvider client={client}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/app/monitors/:id/settings" element={<MonitorSettingsPage />} />
          <Route path="*" element={null} />
        </Routes>
        <Where />
      </MemoryRouter>
    </QueryProvider>,
  );
}

function own(fields: Partial<MonitorRecord> = {}): MonitorRecord {
  return monitorRecord('m1', {
    title: 'Battery recycling',
    topicScope: { focus: ['rules'], exclude: [], notes: '' },
    judge: { quoteMaxLength: 100, criteriaPrompt: '' },
    criteriaPromptDefault: 'Default criteria',
    pushOnDevelopmentUpdate: false,
    ...fields,
  });
}

describe('MonitorSettingsPage', () => {
  beforeEach(() => {
    for (const fn of Object.values(api)) fn.mockReset();
  });
  afterEach(cleanup);

  it('after a failed load shows the error and a retry, and no editor or Save until a load succeeds', async () => {
    api.getMonitor.mockRejectedValueOnce(new ApiError('Service unavailable', 503)).mockResolvedValueOnce(own());
    renderAt('/app/monitors/m1/settings');
    expect((await screen.findByRole('alert')).textContent).toBe('Service unavailable');
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(screen.queryByRole('switch')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('button', { name: 'Save' })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a second visit waits for its own answer: the record cached by the first opens no editor when the load fails', async () => {
    const client = createQueryClient();
    api.getMonitor.mockResolvedValueOnce(own());
    const first = renderAt('/app/monitors/m1/settings', client);
    expect(await screen.findByRole('button', { name: 'Save' })).toBeTruthy();
    first.unmount();

    api.getMonitor.mockRejectedValueOnce(new ApiError('Service unavailable', 503));
    renderAt('/app/monitors/m1/settings', client);
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    expect(screen.queryByRole('textbox')).toBeNull();
    expect((await screen.findByRole('alert')).textContent).toBe('Service unavailable');
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Retry' })).toBeTruthy();
  });

  it('an unknown id reads as an invalid monitor id', async () => {
    api.getMonitor.mockRejectedValue(new ApiError('Monitor not found: nope', 404));
    renderAt('/app/monitors/nope/settings');
    expect((await screen.findByRole('alert')).textContent).toBe('Invalid monitor ID');
  });

  it('shows the default prompt clean, turns it into the prompt on the first keystroke, and saves the judge alone with the clamped length', async () => {
    api.getMonitor.mockResolvedValue(own());
    api.updateJudge.mockResolvedValue(own({ judge: { quoteMaxLength: 200, criteriaPrompt: 'Default criteria!' } }));
    renderAt('/app/monitors/m1/settings?tab=sensitivity');
    const area = await screen.findByLabelText('Judgment prompt');
    expect((area as HTMLTextAreaElement).value).toBe('Default criteria');
    expect(screen.getByTestId('settings-status').textContent).toBe('Saved');
    fireEvent.change(area, { target: { value: 'Default criteria!' } });
    expect(screen.getByTestId('settings-status').textContent).toBe('Unsaved · Judgment criteria');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/app/monitors?monitor=m1'));
    expect(api.updateTopicScope).not.toHaveBeenCalled();
    expect(api.updateJudge).toHaveBeenCalledWith('m1', { quoteMaxLength: 200, criteriaPrompt: 'Default criteria!' });
  });

  it('saves the scope before the judge; a failed save keeps the page and reloads what the service holds', async () => {
    api.getMonitor.mockResolvedValue(own());
    const order: string[] = [];
    api.updateTopicScope.mockImplementation(() => {
      order.push('scope');
      return Promise.resolve(own({ topicScope: { focus: ['rules', 'fees'], exclude: [], notes: '' } }));
    });
    api.updateJudge.mockImplementation(() => {
      order.push('judge');
      return Promise.reject(new ApiError('Invalid body: criteriaPrompt: too long', 400));
    });
    renderAt('/app/monitors/m1/settings');
    const focus = await screen.findByLabelText('Focus');
    fireEvent.change(focus, { target: { value: 'fees' } });
    fireEvent.keyDown(focus, { key: 'Enter' });
    fireEvent.click(screen.getByRole('button', { name: 'Judgment criteria' }));
    expect(screen.getByTestId('where').textContent).toBe('/app/monitors/m1/settings?tab=match');
    fireEvent.change(screen.getByLabelText('Judgment prompt'), { target: { value: 'Mine' } });
    expect(screen.getByTestId('settings-status').textContent).toBe('Unsaved · focus area · Judgment criteria');
    api.getMonitor.mockResolvedValue(own({ topicScope: { focus: ['rules', 'fees'], exclude: [], notes: '' } }));
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Invalid body: criteriaPrompt: too long');
    expect(order).toEqual(['scope', 'judge']);
    await waitFor(() => expect(screen.getByTestId('settings-status').textContent).toBe('Saved'));
    expect((screen.getByLabelText('Judgment prompt') as HTMLTextAreaElement).value).toBe('Default criteria');
    expect(screen.getByTestId('where').textContent).toBe('/app/monitors/m1/settings?tab=match');
    fireEvent.click(screen.getByRole('button', { name: 'Scope' }));
    expect(screen.getByTestId('where').textContent).toBe('/app/monitors/m1/settings');
  });

  it('a save that never reached the service keeps what was typed and asks for no reload', async () => {
    api.getMonitor.mockResolvedValue(own());
    api.updateTopicScope.mockRejectedValue(new ApiError('Failed to fetch', 0));
    renderAt('/app/monitors/m1/settings');
    const notes = await screen.findByLabelText('Notes');
    fireEvent.change(notes, { target: { value: 'Only shipments' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    // The transport's own text is not shown: the save's own fallback is.
    expect((await screen.findByRole('alert')).textContent).toBe('Save failed');
    await act(async () => {});
    expect(api.getMonitor).toHaveBeenCalledTimes(1);
    expect((screen.getByLabelText('Notes') as HTMLTextAreaElement).value).toBe('Only shipments');
    expect(screen.getByTestId('settings-status').textContent).toBe('Unsaved · focus area');
  });

  it('a switch keeps the edits, and the reload after a failed save, answering late, does not undo the switch', async () => {
    api.getMonitor.mockResolvedValueOnce(own());
    api.updateTopicScope.mockRejectedValue(new ApiError('Service unavailable', 503));
    const reload = deferred<MonitorRecord>();
    renderAt('/app/monitors/m1/settings');
    const focus = await screen.findByLabelText('Focus');
    fireEvent.change(focus, { target: { value: 'fees' } });
    fireEvent.keyDown(focus, { key: 'Enter' });
    api.getMonitor.mockReturnValueOnce(reload.promise);
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Service unavailable');
    await waitFor(() => expect(api.getMonitor).toHaveBeenCalledTimes(2));

    api.setPushPreference.mockResolvedValue(own({ pushOnDevelopmentUpdate: true }));
    const push = screen.getByRole('switch');
    fireEvent.click(push);
    await waitFor(() => expect(push.getAttribute('aria-checked')).toBe('true'));
    expect(api.setPushPreference).toHaveBeenCalledWith('m1', true);
    expect(screen.getByTestId('settings-status').textContent).toBe('Unsaved · focus area');

    await act(async () => reload.resolve(own()));
    expect(push.getAttribute('aria-checked')).toBe('true');
    expect(screen.getByTestId('settings-status').textContent).toBe('Unsaved · focus area');
  });

  it('an official monitor is read-only, its mute switch works and a fork-required answer reads as read-only', async () => {
    api.getMonitor.mockResolvedValue(
      own({
        isOfficial: true,
        subscriptionMuted: false,
        subscriptionPushOnDevelopmentUpdate: false,
        topicScope: { focus: ['a'], exclude: [], notes: '' },
      }),
    );
    api.updateSubscription.mockResolvedValueOnce({ muted: true, pushOnDevelopmentUpdate: false });
    api.updateSubscription.mockRejectedValueOnce(
      new ApiError('OFFICIAL_MONITOR_FORK_REQUIRED: shared configuration', 403),
    );
    renderAt('/app/monitors/m1/settings');
    const [mute, push] = await screen.findAllByRole('switch');
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
    expect(screen.getByTestId('settings-status').textContent).toBe(
      'Official shared monitor — settings are read-only. You can unsubscribe.',
    );
    expect((screen.getByLabelText('Focus') as HTMLInputElement).disabled).toBe(true);
    expect((screen.getByLabelText('Notes') as HTMLTextAreaElement).disabled).toBe(true);
    fireEvent.click(mute!);
    await waitFor(() => expect(mute!.getAttribute('aria-checked')).toBe('true'));
    expect(api.updateSubscription).toHaveBeenCalledWith('m1', { muted: true });
    await act(async () => {
      fireEvent.click(push!);
    });
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Official monitors are read-only. Editing is not available yet.',
    );
    expect(push!.getAttribute('aria-checked')).toBe('false');
  });

  it('cuts a 201-character tag to 200 and a 1,001-character note to 1,000 before saving them', async () => {
    api.getMonitor.mockResolvedValue(own());
    api.updateTopicScope.mockResolvedValue(own());
    renderAt('/app/monitors/m1/settings');
    const exclude = await screen.findByLabelText('Default exclude');
    fireEvent.change(exclude, { target: { value: 'e'.repeat(201) } });
    fireEvent.keyDown(exclude, { key: 'Enter' });
    fireEvent.change(screen.getByLabelText('Notes'), { target: { value: 'n'.repeat(1001) } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(api.updateTopicScope).toHaveBeenCalled());
    expect(api.updateTopicScope).toHaveBeenCalledWith('m1', {
      focus: ['rules'],
      exclude: ['e'.repeat(200)],
      notes: 'n'.repeat(1000),
    });
  });

  it('the focus field ignores a tag equal but for letter case and takes no 13th tag', async () => {
    const twelve = Array.from({ length: 11 }, (_, i) => `tag ${i}`);
    api.getMonitor.mockResolvedValue(own({ topicScope: { focus: ['Rules', ...twelve], exclude: [], notes: '' } }));
    renderAt('/app/monitors/m1/settings');
    const focus = (await screen.findByLabelText('Focus')) as HTMLInputElement;
    expect(focus.disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Remove tag 10' }));
    expect(focus.disabled).toBe(false);
    fireEvent.change(focus, { target: { value: 'rules' } });
    fireEvent.keyDown(focus, { key: 'Enter' });
    expect(focus.value).toBe('');
    expect(screen.getByTestId('settings-status').textContent).toBe('Unsaved · focus area');
    fireEvent.change(focus, { target: { value: 'tag 10' } });
    fireEvent.keyDown(focus, { key: 'Enter' });
    expect(screen.getByTestId('settings-status').textContent).toBe('Saved');
  });
});

describe('the Always alert switch', () => {
  beforeEach(() => {
    for (const fn of Object.values(api)) fn.mockReset();
    resetQuietHoursForTests();
    sessionStore.getState().setSession('tok', { id: 'u1', username: 'A', timeZone: 'UTC', locale: 'en' });
  });
  afterEach(() => {
    cleanup();
    sessionStore.getState().clear();
  });

  it('is left out of a browser tab, where there are no quiet hours to pass', async () => {
    api.getMonitor.mockResolvedValue(own());
    renderAt('/app/monitors/m1/settings');
    expect(await screen.findByRole('switch', { name: 'Also push when a development is updated' })).toBeTruthy();
    expect(screen.queryByRole('switch', { name: 'Always alert' })).toBeNull();
  });

  it('in the shell, keeps the monitor in this account’s list on the machine, and says so when it cannot', async () => {
    const files: Record<string, Record<string, unknown>> = {
      'norvale-desktop.dat': { [ALWAYS_ALERT_KEY]: { u2: ['m9'] } },
    };
    const shell = installStoreShell(files);
    try {
      api.getMonitor.mockResolvedValue(own());
      renderAt('/app/monitors/m1/settings');
      const always = await screen.findByRole('switch', { name: 'Always alert' });
      await waitFor(() => expect(always).toBeEnabled());
      expect(always).toHaveAttribute('aria-checked', 'false');
      fireEvent.click(always);
      await waitFor(() => expect(always).toHaveAttribute('aria-checked', 'true'));
      expect(files['norvale-desktop.dat']![ALWAYS_ALERT_KEY]).toEqual({ u2: ['m9'], u1: ['m1'] });

      shell.handlers['plugin:store|save'] = () => {
        throw new Error('disk full');
      };
      vi.spyOn(console, 'warn').mockImplementation(() => {});
      await waitFor(() => expect(always).toBeEnabled());
      fireEvent.click(always);
      expect(await screen.findByText(translate('monitors.alwaysAlert.failed'))).toBeInTheDocument();
      expect(always).toHaveAttribute('aria-checked', 'true');
    } finally {
      shell.remove();
      vi.restoreAllMocks();
    }
  });
});
