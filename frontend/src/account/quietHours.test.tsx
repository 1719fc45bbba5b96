import type { ReactNode } from 'react';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { translate } from '@/i18n';
import { QUIET_HOURS_KEY, quietHoursStore, resetQuietHoursForTests } from '@/quiet';
import { QueryProvider, createQueryClient } from '@/query';
import { sessionStore } from '@/session';
import { deferred, installStoreShell } from '@/test-fixtures';
import { ProfileDesktopSection } from './ProfileDesktopSection';

const FILE = 'norvale-desktop.dat';
let files: Record<string, Record<string, unknown>>;
let shell: ReturnType<typeof installStoreShell> | null = null;

const section = () => within(screen.getByTestId('quiet-hours'));
const field = (name: 'quiet.start' | 'quiet.end') => section().getByLabelText(translate(name));
const day = (key: 'quiet.day.mon' | 'quiet.day.sun') => section().getByRole('button', { name: translate(key) });
const save = () => section().getByRole('button', { name: translate('quiet.save') });

// The section lives in the signed-in frame, which holds the query client its writes go through.
const Frame = ({ children }: { children: ReactNode }) => (
  <QueryProvider client={createQueryClient()}>{children}</QueryProvider>
);

async function renderInShell(stored?: unknown) {
  files = { [FILE]: stored === undefined ? {} : { [QUIET_HOURS_KEY]: stored } };
  shell = installStoreShell(files, { 'plugin:autostart|is_enabled': () => true });
  render(<ProfileDesktopSection />, { wrapper: Frame });
  // The stored value arrives after the first paint.
  await waitFor(() => expect(quietHoursStore.getState().loaded).toBe(true));
}

beforeEach(() => {
  resetQuietHoursForTests();
  sessionStore.getState().setSession('tok', { id: 'u1', username: 'A', timeZone: 'Asia/Tokyo', locale: 'en' });
});
afterEach(() => {
  cleanup();
  shell?.remove();
  shell = null;
  sessionStore.getState().clear();
});

describe('quiet hours in the desktop section', () => {
  it('is left out of a browser tab, which has no system notifications of the shell to hold back', () => {
    render(<ProfileDesktopSection />, { wrapper: Frame });
    expect(screen.queryByTestId('quiet-hours')).toBeNull();
  });

  it('starts off with a night span, names the display zone, and keeps nothing until saved', async () => {
    await renderInShell();
    expect(section().getByRole('switch')).toHaveAttribute('aria-checked', 'false');
    expect(field('quiet.start')).toHaveValue('22:00');
    expect(field('quiet.end')).toHaveValue('07:30');
    expect(section().getByText(/Asia\/Tokyo/)).toBeInTheDocument();
    expect(save()).toBeDisabled();

    fireEvent.click(section().getByRole('switch'));
    expect(files[FILE]![QUIET_HOURS_KEY]).toBeUndefined();
    fireEvent.click(save());
    expect(await section().findByRole('status')).toHaveTextContent(translate('quiet.saved'));
    expect(files[FILE]![QUIET_HOURS_KEY]).toEqual({
      enabled: true,
      start: '22:00',
      end: '07:30',
      days: [0, 1, 2, 3, 4, 5, 6],
    });
    expect(save()).toBeDisabled();
  });

  it.each([
    [
      'a span of zero length',
      () => fireEvent.change(field('quiet.end'), { target: { value: '22:00' } }),
      'quiet.zeroLength',
    ],
    [
      'no day left',
      () => {
        for (const key of ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun'] as const)
          fireEvent.click(section().getByRole('button', { name: translate(`quiet.day.${key}`) }));
      },
      'quiet.noDays',
    ],
  ] as const)('refuses %s with its message and stores nothing', async (_name, change, message) => {
    const stored = { enabled: true, start: '22:00', end: '07:30', days: [0, 1, 2, 3, 4, 5, 6] };
    await renderInShell(stored);
    change();
    fireEvent.click(save());
    await act(async () => {});
    expect(section().getByRole('alert')).toHaveTextContent(translate(message));
    expect(files[FILE]![QUIET_HOURS_KEY]).toEqual(stored);
  });

  it('shows the stored days and saves a changed choice of them', async () => {
    await renderInShell({ enabled: true, start: '23:00', end: '06:00', days: [1, 2, 3, 4, 5] });
    expect(day('quiet.day.mon')).toHaveAttribute('aria-pressed', 'true');
    expect(day('quiet.day.sun')).toHaveAttribute('aria-pressed', 'false');
    fireEvent.click(day('quiet.day.sun'));
    fireEvent.click(day('quiet.day.mon'));
    fireEvent.click(save());
    await waitFor(() => expect(section().getByRole('status')).toBeInTheDocument());
    expect(files[FILE]![QUIET_HOURS_KEY]).toMatchObject({ start: '23:00', end: '06:00', days: [0, 2, 3, 4, 5] });
  });

  it('says so when the shell cannot keep the settings', async () => {
    await renderInShell();
    shell!.handlers['plugin:store|save'] = () => {
      throw new Error('disk full');
    };
    fireEvent.click(section().getByRole('switch'));
    fireEvent.click(save());
    expect(await section().findByRole('alert')).toHaveTextContent(translate('quiet.saveFailed'));
  });
});

describe("the desktop section's writes to the shell", () => {
  const autostart = () => screen.getByRole('switch', { name: translate('profile.desktopAutostart') });

  it.each([
    [
      'a quiet-hours save',
      'plugin:store|save',
      () => {
        fireEvent.click(section().getByRole('switch'));
        const button = save();
        fireEvent.click(button);
        fireEvent.click(button);
      },
      () => section().getByRole('button', { name: translate('profile.saving') }),
    ],
    [
      'an autostart change',
      'plugin:autostart|disable',
      () => {
        fireEvent.click(autostart());
        fireEvent.click(autostart());
      },
      autostart,
    ],
  ])(
    'starts %s once for a double click and holds the control until it ends',
    async (_, command, clickTwice, control) => {
      await renderInShell();
      await waitFor(() => expect(autostart()).toBeEnabled());
      const answer = deferred<null>();
      let calls = 0;
      shell!.handlers[command] = () => {
        calls += 1;
        return answer.promise;
      };
      clickTwice();
      await waitFor(() => expect(control()).toBeDisabled());
      expect(calls).toBe(1);
      await act(async () => answer.resolve(null));
      expect(autostart()).toBeEnabled();
    },
  );

  it('puts the autostart switch back and says so when the shell refuses the change', async () => {
    await renderInShell();
    await waitFor(() => expect(autostart()).toBeEnabled());
    shell!.handlers['plugin:autostart|disable'] = () => {
      throw new Error('no login item');
    };
    fireEvent.click(autostart());
    await waitFor(() => expect(autostart()).toHaveAttribute('aria-checked', 'true'));
    expect(screen.getByText(new RegExp(translate('profile.desktopAutostartFailed')))).toBeInTheDocument();
    expect(autostart()).toBeEnabled();
  });
});
