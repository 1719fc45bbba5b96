import { act, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '@/api';
import { sessionStore } from '@/session';
import { cleanReturnPath, resolvePostSignInPath } from '@/onboarding';
import { legacyTimelineTarget } from './legacyTimeline';
import { readExchangeCode } from './ImpersonationScreen';
import { externalTarget } from './bootstrap';
import { AppRoutes } from './routes';

type Route = () => unknown;
const service = vi.hoisted(() => ({ routes: {} as Record<string, Route>, calls: [] as string[] }));

vi.mock('@/api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/api')>();
  const answer = async (method: string, path: string, body?: unknown) => {
    service.calls.push(`${method} ${path}`);
    const route = service.routes[`${method} ${path}`];
    if (!route) throw new actual.ApiError(`no route ${method} ${path}`, 404);
    return (route as (b: unknown) => unknown)(body);
  };
  return {
    ...actual,
    serviceClient: {
      get: (path: string) => answer('GET', path),
      post: (path: string, body?: unknown) => answer('POST', path, body),
    },
  };
});

const fail = (status: number) => () => {
  throw new ApiError('failed', status);
};
const user = { id: 'u1', email: 'a@example.org', username: 'Ann', timeZone: 'Asia/Tokyo', locale: 'en' };

beforeEach(() => {
  service.routes = {};
  service.calls = [];
  localStorage.clear();
  sessionStore.getState().clear();
});
afterEach(() => vi.restoreAllMocks());

describe('resolvePostSignInPath', () => {
  it.each<[string, Record<string, Route>, string | undefined, string]>([
    [
      'has monitors, return path kept',
      { 'GET /monitors/has-any': () => ({ hasMonitors: true }) },
      ' /app/me ',
      '/app/me',
    ],
    [
      'has monitors, no return path',
      { 'GET /monitors/has-any': () => ({ hasMonitors: true }) },
      undefined,
      '/app/monitors',
    ],
    ['has-any fails', { 'GET /monitors/has-any': fail(500) }, '/app/me', '/app/monitors'],
    [
      'no monitors, skipped on the service',
      {
        'GET /monitors/has-any': () => ({ hasMonitors: false }),
        'GET /users/me': () => ({ _id: 'u1', officialOnboardingSkipped: true }),
      },
      '/app/home',
      '/app/home',
    ],
    [
      'no monitors, not skipped, official list',
      {
        'GET /monitors/has-any': () => ({ hasMonitors: false }),
        'GET /users/me': () => ({ _id: 'u1', officialOnboardingSkipped: false }),
        'GET /monitors/official': () => [{ id: 'o1' }],
      },
      '/app/home',
      '/app/official-onboarding',
    ],
    [
      'no monitors, profile fails, official list',
      {
        'GET /monitors/has-any': () => ({ hasMonitors: false }),
        'GET /users/me': fail(500),
        'GET /monitors/official': () => [{ id: 'o1' }],
      },
      undefined,
      '/app/official-onboarding',
    ],
    [
      'no monitors, empty official list',
      {
        'GET /monitors/has-any': () => ({}),
        'GET /users/me': () => ({ _id: 'u1' }),
        'GET /monitors/official': () => [],
      },
      undefined,
      '/app/monitors',
    ],
    [
      'no monitors, official list fails',
      {
        'GET /monitors/has-any': () => ({ hasMonitors: false }),
        'GET /users/me': () => ({ _id: 'u1' }),
        'GET /monitors/official': fail(502),
      },
      undefined,
      '/app/monitors',
    ],
  ])('%s', async (_name, routes, from, expected) => {
    service.routes = routes;
    expect(await resolvePostSignInPath(from)).toBe(expected);
  });

  it('shares one set of questions between asks that overlap, and asks afresh once answered', async () => {
    service.routes = {
      'GET /monitors/has-any': () => ({ hasMonitors: false }),
      'GET /users/me': () => ({ _id: 'u1' }),
      'GET /monitors/official': () => [],
    };
    // A sign-in and the gate it opens, each with its own return path.
    expect(await Promise.all([resolvePostSignInPath('/app/me'), resolvePostSignInPath()])).toEqual([
      '/app/monitors',
      '/app/monitors',
    ]);
    expect(service.calls).toEqual(['GET /monitors/has-any', 'GET /users/me', 'GET /monitors/official']);
    service.routes['GET /monitors/has-any'] = () => ({ hasMonitors: true });
    expect(await resolvePostSignInPath('/app/me')).toBe('/app/me');
    expect(service.calls).toHaveLength(4);
  });

  it('remembers a skip from the service and honours the local marker', async () => {
    service.routes = {
      'GET /monitors/has-any': () => ({ hasMonitors: false }),
      'GET /users/me': () => ({ _id: 'u7', officialOnboardingSkipped: true }),
    };
    await resolvePostSignInPath();
    expect(localStorage.getItem('norvale_official_onboarding_skipped:u7')).toBe('1');

    service.routes['GET /users/me'] = () => ({ _id: 'u7', officialOnboardingSkipped: false });
    service.routes['GET /monitors/official'] = () => [{ id: 'o' }];
    expect(await resolvePostSignInPath('/app/me')).toBe('/app/me');
    localStorage.clear();
    expect(await resolvePostSignInPath('/app/me')).toBe('/app/official-onboarding');
  });

  it.each([
    ['/app/me', '/app/me'],
    ['  /app/monitors/7/evidence  ', '/app/monitors/7/evidence'],
    ['/app/official-onboarding', '/app/monitors'],
    ['/app/official-onboarding/step', '/app/monitors'],
    ['/settings', '/app/monitors'],
    ['/app', '/app/monitors'],
    ['', '/app/monitors'],
    [undefined, '/app/monitors'],
  ])('clean return path of %j is %s', (from, expected) => {
    expect(cleanReturnPath(from)).toBe(expected);
  });
});

describe('legacy timeline address', () => {
  it.each([
    ['abc', '?tab=alerts', '/app/monitors/abc/decisions?filter=wake'],
    ['abc', '?tab=alerts&alertId=%20x%20', '/app/monitors/abc/developments?alertId=x'],
    ['abc', '?tab=alerts&alertId=%20%20', '/app/monitors/abc/decisions?filter=wake'],
    ['abc', '?tab=decisions', '/app/monitors/abc/decisions'],
    ['abc', '?tab=decisions&alertId=a%2Fb', '/app/monitors/abc/decisions?alertId=a%2Fb'],
    ['abc', '?tab=evidence&alertId=x', '/app/monitors/abc/evidence'],
    ['abc', '?tab=other&alertId=x', '/app/monitors/abc/developments?alertId=x'],
    ['a b', '', '/app/monitors/a%20b/developments'],
    [undefined, '?tab=alerts', '/app/monitors'],
  ])('%s %s → %s', (id, search, expected) => {
    expect(legacyTimelineTarget(id, search)).toBe(expected);
  });
});

describe('exchange code of the fragment', () => {
  it.each([
    ['#code=%20abc%20', 'abc'],
    ['# xyz ', 'xyz'],
    ['#code=', ''],
    ['', ''],
    ['#other=1&code=k', 'k'],
  ])('%j → %j', (hash, code) => {
    expect(readExchangeCode(hash)).toBe(code);
  });
});

describe('links leaving the application', () => {
  it.each([
    ['https://example.org/a', 'https://example.org/a'],
    ['  HTTP://example.org  ', 'HTTP://example.org'],
    ['/r/abc', 'https://site.example/r/abc'],
    ['/app/home', null],
    ['mailto:a@b.c', null],
    ['r/abc', null],
    [null, null],
  ])('%j → %j', (href, expected) => {
    expect(externalTarget(href, 'https://site.example')).toBe(expected);
  });
});

const visited: string[] = [];

function Where() {
  const location = useLocation();
  visited.push(location.pathname + location.search);
  return (
    <div data-testid="where" data-from={(location.state as { from?: string } | null)?.from ?? ''}>
      {location.pathname + location.search}
    </div>
  );
}

// Awaited: a route screen that loads on demand suspends in the first render.
async function renderAt(path: string, state?: unknown) {
  visited.length = 0;
  let view!: ReturnType<typeof render>;
  await act(async () => {
    view = render(
      <MemoryRouter
        initialEntries={[
          { pathname: path.split('?')[0]!, search: path.includes('?') ? `?${path.split('?')[1]}` : '', state },
        ]}
      >
        <AppRoutes />
        <Where />
      </MemoryRouter>,
    );
  });
  return view;
}

const where = () => screen.getByTestId('where');

describe('routes and guards', () => {
  // The routes load their screen areas on demand; loaded once here, every test
  // meets them as a returning visit does, not the first transform of each area.
  beforeAll(async () => {
    await Promise.all([import('@/account'), import('@/frame'), import('@/monitors'), import('@/monitors/screens')]);
  }, 60_000);

  const signIn = () => sessionStore.getState().setSession('tok', user);

  it('sends a signed-out visit of a frame screen to /login with its path as the return path', async () => {
    await renderAt('/app/me?tab=x');
    await waitFor(() => expect(where()).toHaveTextContent(/^\/login$/));
    expect(where()).toHaveAttribute('data-from', '/app/me');
  });

  it('sends unknown paths through /app/home to /login when signed out', async () => {
    await renderAt('/nowhere');
    await waitFor(() => expect(where()).toHaveTextContent(/^\/login$/));
    expect(where()).toHaveAttribute('data-from', '/app/home');
  });

  it.each(['/', '/nowhere', '/r/abc', '/app/unknown'])('sends a signed-in visit of %s to /app/home', async (path) => {
    signIn();
    service.routes['GET /monitors/has-any'] = () => ({ hasMonitors: true });
    await renderAt(path);
    await waitFor(() => expect(where()).toHaveTextContent(/^\/app\/home$/));
  });

  it('sends a signed-in visitor of /login to the return path, or /app/home', async () => {
    signIn();
    service.routes['GET /monitors/has-any'] = () => ({ hasMonitors: true });
    const first = await renderAt('/login');
    await waitFor(() => expect(where()).toHaveTextContent(/^\/app\/home$/));
    first.unmount();
    await renderAt('/login', { from: '/app/me' });
    await waitFor(() => expect(where()).toHaveTextContent(/^\/app\/me$/));
  });

  it('shows a loader while the gate decides and lets the frame render when no picker is due', async () => {
    signIn();
    let release: (v: unknown) => void = () => {};
    service.routes['GET /monitors/has-any'] = () => new Promise((r) => (release = r));
    await renderAt('/app');
    await waitFor(() => expect(screen.getByRole('status')).toHaveAttribute('aria-busy', 'true'));
    expect(where()).toHaveTextContent(/^\/app$/);
    await act(async () => release({ hasMonitors: true }));
    await waitFor(() => expect(screen.queryByRole('status')).toBeNull());
    expect(where()).toHaveTextContent('/app/home');
  });

  it('sends a user without monitors to the official picker', async () => {
    signIn();
    service.routes = {
      'GET /monitors/has-any': () => ({ hasMonitors: false }),
      'GET /users/me': () => ({ _id: 'u1' }),
      'GET /monitors/official': () => [{ id: 'o1' }],
    };
    await renderAt('/app/home');
    await waitFor(() => expect(where()).toHaveTextContent('/app/official-onboarding'));
  });

  it.each([
    ['/app/monitors/abc/timeline?tab=alerts', '/app/monitors/abc/decisions?filter=wake'],
    ['/app/monitors/new', '/app/monitors/manage'],
    ['/app/sources', '/app/monitors'],
    ['/app/monitors/x%20y', '/app/monitors/x%20y/developments'],
  ])('redirects %s to %s', async (from, to) => {
    signIn();
    service.routes['GET /monitors/has-any'] = () => ({ hasMonitors: true });
    await renderAt(from);
    await waitFor(() => expect(visited).toContain(to));
  });
});
