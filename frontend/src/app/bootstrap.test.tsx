import { act, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const shell = vi.hoisted(() => ({
  inShell: true,
  steps: [] as string[],
  opened: [] as string[],
  failAutostart: false,
}));

vi.mock('@/desktop', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/desktop')>();
  return {
    ...actual,
    isDesktopShell: () => shell.inShell,
    openExternalUrl: async (url: string) => {
      shell.opened.push(url);
      return true;
    },
    desktopBridge: {
      ...actual.desktopBridge,
      async ensureDesktopAutostartDefault() {
        shell.steps.push('autostart');
        if (shell.failAutostart) throw new Error('store file unreadable');
      },
      async secureStorageGet() {
        shell.steps.push('secure-get');
        return JSON.stringify({ token: 'sec', user: { id: 'u1', username: 'A', email: 'a@example.org' } });
      },
      async secureStorageSet() {
        return true;
      },
      async secureStorageRemove() {
        return true;
      },
    },
  };
});

const exchange = vi.hoisted(() => ({ answer: null as null | (() => unknown), calls: 0 }));
vi.mock('@/api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/api')>();
  return {
    ...actual,
    serviceClient: {
      post: async (path: string) => {
        if (path !== '/auth/impersonate/exchange') throw new Error(path);
        exchange.calls += 1;
        return exchange.answer?.();
      },
      get: async () => ({}),
    },
  };
});

beforeEach(() => {
  vi.resetModules();
  shell.inShell = true;
  shell.steps = [];
  shell.opened = [];
  shell.failAutostart = false;
  exchange.calls = 0;
  localStorage.clear();
});
afterEach(() => vi.restoreAllMocks());

describe('DesktopBootstrap', () => {
  it('makes sure of the login item before restoring the session from the secure copy', async () => {
    const { DesktopBootstrap } = await import('./bootstrap');
    const { sessionStore } = await import('@/session');
    render(<DesktopBootstrap />);
    await waitFor(() => expect(sessionStore.getState().token).toBe('sec'));
    expect(shell.steps).toEqual(['autostart', 'secure-get']);
  });

  it('stops silently after a failing step and does nothing in a browser', async () => {
    shell.failAutostart = true;
    const { DesktopBootstrap } = await import('./bootstrap');
    render(<DesktopBootstrap />);
    await waitFor(() => expect(shell.steps).toEqual(['autostart']));
    await new Promise((r) => setTimeout(r, 20));
    expect(shell.steps).toEqual(['autostart']);

    vi.resetModules();
    shell.inShell = false;
    shell.steps = [];
    const fresh = await import('./bootstrap');
    render(<fresh.DesktopBootstrap />);
    await new Promise((r) => setTimeout(r, 20));
    expect(shell.steps).toEqual([]);
  });

  it('skips the remaining steps once unmounted', async () => {
    const { DesktopBootstrap } = await import('./bootstrap');
    const view = render(<DesktopBootstrap />);
    view.unmount();
    await new Promise((r) => setTimeout(r, 20));
    expect(shell.steps).toEqual(['autostart']);
  });
});

describe('ExternalLinkInterceptor', () => {
  it('opens web and report links outside, leaving modified clicks and app links alone', async () => {
    const { ExternalLinkInterceptor } = await import('./bootstrap');
    const { buildSettings } = await import('@/api');
    render(
      <>
        <ExternalLinkInterceptor />
        <a href="/r/abc">
          <span>report</span>
        </a>
        <a href=" https://example.org/x ">web</a>
        <a href="/app/home">home</a>
      </>,
    );
    // Reads the verdict after the interceptor, then keeps jsdom from following the link.
    let prevented = false;
    const settle = (event: Event) => {
      prevented = event.defaultPrevented;
      event.preventDefault();
    };
    window.addEventListener('click', settle);
    const click = (text: string, init: MouseEventInit = {}) => {
      screen
        .getByText(text)
        .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init }));
      return prevented;
    };
    expect(click('report')).toBe(true);
    expect(click('web')).toBe(true);
    expect(click('report', { ctrlKey: true })).toBe(false);
    expect(click('web', { button: 1 })).toBe(false);
    expect(click('home')).toBe(false);
    expect(shell.opened).toEqual([`${buildSettings.publicSiteOrigin}/r/abc`, 'https://example.org/x']);
    window.removeEventListener('click', settle);
  });
});

function Where() {
  const location = useLocation();
  return <div data-testid="where">{location.pathname + location.hash}</div>;
}

async function renderExchange(hash: string) {
  const { ImpersonationScreen } = await import('./ImpersonationScreen');
  // A fresh module set loads its language table again, as a fresh page does; the
  // screen's route brings the whole table with the screen's code.
  await (await import('@/i18n')).loadAllTexts();
  return render(
    <MemoryRouter initialEntries={[`/impersonate${hash}`]}>
      <Routes>
        <Route path="/impersonate" element={<ImpersonationScreen />} />
        <Route path="*" element={null} />
      </Routes>
      <Where />
    </MemoryRouter>,
  );
}

describe('ImpersonationScreen', () => {
  it('opens an impersonation session and leaves the code out of the history', async () => {
    exchange.answer = () => ({
      access_token: 'imp',
      user: { _id: 'u9', email: 'them@example.org', username: 'Them', locale: 'ko', timeZone: 'Asia/Seoul' },
    });
    const replaceState = vi.spyOn(window.history, 'replaceState');
    await renderExchange('#code=c-1');
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent(/^\/app\/monitors$/));
    const { sessionStore } = await import('@/session');
    expect(sessionStore.getState()).toMatchObject({ token: 'imp', impersonation: true, user: { id: 'u9' } });
    // Inside the shell the token rests in the keyring, never in local storage.
    expect(localStorage.getItem('norvale_auth')).toBeNull();
    expect(replaceState).toHaveBeenCalledWith(null, '', '/app/monitors');
    expect(exchange.calls).toBe(1);
  });

  it('shows the service’s message, or the fixed one, when the exchange fails', async () => {
    const { ApiError } = await import('@/api');
    exchange.answer = () => {
      throw new ApiError('Code already used', 400);
    };
    await renderExchange('#code=c-2');
    expect(await screen.findByRole('alert')).toHaveTextContent('Code already used');

    exchange.answer = () => {
      throw 'not an error';
    };
    await act(async () => {
      await renderExchange('#c-3');
    });
    expect(await screen.findByText('This link is invalid or expired')).toBeInTheDocument();
  });

  it('asks nothing without a code', async () => {
    await renderExchange('#  ');
    expect(screen.getByRole('alert')).toHaveTextContent('Missing exchange code');
    expect(exchange.calls).toBe(0);
  });
});
