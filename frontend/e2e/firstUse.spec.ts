// What a new user meets on the built screens: shortcuts that keep working from
// screen to screen, answers that arrive late, loading and failure, small and
// mid-sized windows, and what a screen reader reads.
import type { Page } from '@playwright/test';
import { createAccount, test as liveTest } from './accountLive';
import { expect, test, type DemoService } from './referenceService';

const idOf = (service: DemoService, title: string) => {
  const found = service.monitors.find((m) => m.title === title);
  if (!found) throw new Error(`demo monitor missing: ${title}`);
  return found.id;
};

const rail = (page: Page) => page.getByTestId('nav-rail');

test.describe('the frame on a wide window', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('commands and key sequences survive moving between screens', async ({ signedIn: page, service }) => {
    const id = idOf(service, 'AI chip export controls');
    // The page's clock is the test's: a sequence lapses after 800 ms of it, not of a busy machine's time.
    await page.clock.install();
    await page.goto(`/app/monitors/${id}/developments`);
    const topics = page.getByRole('complementary', { name: 'Topics' });
    await expect(topics.getByRole('button', { name: /AI chip export controls/ })).toHaveAttribute(
      'aria-current',
      'true',
    );

    // The next monitor, then the palette: the frame's commands still lead it.
    await page.keyboard.press('Control+ArrowDown');
    await expect(page).not.toHaveURL(new RegExp(`/app/monitors/${id}/`));
    await expect(topics.getByRole('button', { name: /AI chip export controls/ })).not.toHaveAttribute(
      'aria-current',
      'true',
    );
    await page.keyboard.press('Control+k');
    const options = page.getByRole('option');
    await expect(options.first()).toHaveText(/^Home/);
    await expect(page.getByRole('option', { name: /Home/ })).toHaveCount(1);
    await page.keyboard.press('Enter');
    await expect(page).toHaveURL(/\/app\/home$/);

    // A G sequence begun on one screen ends on the next, and two sequences run back to back.
    await page.clock.pauseAt(Date.now() + 600_000);
    await page.keyboard.press('g');
    await rail(page).getByRole('link', { name: 'Community' }).click();
    await expect(page).toHaveURL(/\/app\/community$/);
    await page.keyboard.press('m');
    await expect(page).toHaveURL(/\/app\/monitors/);
    await page.keyboard.press('g');
    await page.keyboard.press('h');
    await page.keyboard.press('g');
    await page.keyboard.press('m');
    await expect(page).toHaveURL(/\/app\/monitors/);
    await page.keyboard.press('g');
    await page.keyboard.press('h');
    await expect(page).toHaveURL(/\/app\/home$/);
    await page.clock.resume();
  });
});

test.describe('late answers on a wide window', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('a monitor list that answers as the user leaves Topics does not pull them back', async ({ signedIn: page }) => {
    // The user clicks Home in the very moment the workspace's list answers,
    // and every address the router moves to is kept.
    await page.addInitScript(() => {
      const w = window as unknown as { visited: string[]; leaveOnList: boolean; left: boolean };
      w.visited = [];
      w.leaveOnList = false;
      w.left = false;
      for (const name of ['pushState', 'replaceState'] as const) {
        const original = history[name].bind(history);
        history[name] = (data: unknown, unused: string, url?: string | URL | null) => {
          if (url) w.visited.push(String(url));
          original(data, unused, url);
        };
      }
      // The answer has arrived and the page has not handled it yet.
      const send = window.fetch.bind(window);
      window.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
        const response = await send(input, init);
        const url = input instanceof Request ? input.url : String(input);
        if (url.includes('/api/monitors?') && url.includes('recentHours=168') && w.leaveOnList) {
          w.leaveOnList = false;
          document.querySelector<HTMLAnchorElement>('[data-testid="nav-rail"] a[href="/app/home"]')!.click();
          w.left = true;
        }
        return response;
      };
    });
    await page.goto('/app/home');
    await expect(rail(page)).toBeVisible();
    await page.evaluate(() => ((window as unknown as { leaveOnList: boolean }).leaveOnList = true));
    await page.keyboard.press('g');
    await page.keyboard.press('m');
    await expect.poll(() => page.evaluate(() => (window as unknown as { left: boolean }).left)).toBe(true);
    // Home drawn with its data: long after the list's answer was handled.
    await expect(
      page.getByRole('heading', { level: 1, name: 'What just happened on what you care about' }),
    ).toBeVisible();
    await expect(page.getByRole('link', { name: /AI chip export controls/ }).first()).toBeVisible();
    await expect(page).toHaveURL(/\/app\/home$/);
    const visited = await page.evaluate(() => (window as unknown as { visited: string[] }).visited);
    expect(visited.filter((url) => url.includes('monitor='))).toEqual([]);
  });
});

liveTest('a sign-in asks each of its questions once', async ({ page, live }) => {
  // A new account without monitors, and no catalogue to pick from: the
  // decision asks all three questions and enters the frame.
  const account = await createAccount(live, 'ask-once');
  const asked: string[] = [];
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (/^\/api\/(monitors\/has-any|users\/me|monitors\/official)$/.test(path)) asked.push(path);
  });
  await page.goto('/login');
  await page.getByLabel('Email').fill(account.email);
  await page.getByLabel('Password').fill(account.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await expect(page).toHaveURL(/\/app\/monitors$/);
  await expect(page.getByText('No monitors yet').first()).toBeVisible();
  expect(asked.sort()).toEqual(['/api/monitors/has-any', '/api/monitors/official', '/api/users/me']);
});

test('the home page asks for its data without waiting for the gate', async ({ signedIn: page }) => {
  // The gate's question stays unanswered until the home page has asked its four.
  const home = ['/api/monitors', '/api/users/me/home-feed', '/api/monitors/metrics-summary', '/api/monitors/gate-tape'];
  const seen = new Set<string>();
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (home.includes(path)) seen.add(path);
    if (home.every((p) => seen.has(p))) release();
  });
  await page.route('**/api/monitors/has-any', async (route) => {
    await held;
    await route.continue();
  });
  await page.goto('/app/home');
  await expect(
    page.getByRole('heading', { level: 1, name: 'What just happened on what you care about' }),
  ).toBeVisible();
  expect([...seen].sort()).toEqual([...home].sort());
});

test.describe('loading and failure', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('home shows placeholders while it loads and the error alone when the feed fails', async ({ signedIn: page }) => {
    let fail: () => void = () => {};
    const failing = new Promise<void>((resolve) => (fail = resolve));
    await page.route('**/api/users/me/home-feed**', async (route) => {
      await failing;
      await route.fulfill({
        status: 500,
        contentType: 'application/json',
        body: '{"code":500,"message":"feed is down"}',
      });
    });
    await page.route('**/api/monitors/metrics-summary**', async (route) => {
      await failing;
      await route.continue();
    });
    await page.goto('/app/home');
    const board = page.getByRole('region', { name: "Today's board" });
    const developments = page.getByRole('region', { name: /clues today|Loading/ });
    await expect(developments.getByTestId('home-placeholders')).toBeVisible();
    await expect(board.getByTestId('counter-placeholder')).toHaveCount(3);
    await expect(page.getByText(/\b0 clues today/)).toHaveCount(0);
    await expect(board.locator('dd', { hasText: /^0$/ })).toHaveCount(0);

    fail();
    await expect(page.getByRole('alert')).toHaveText('feed is down');
    await expect(page.getByTestId('home-placeholders')).toHaveCount(0);
    await expect(page.getByText(/clues today/)).toHaveCount(0);
    await expect(board.getByTestId('counter-placeholder')).toHaveCount(0);
    await expect(board.locator('dd').first()).toHaveText('—');
  });

  test('a tab page of an unknown monitor shows its error alone', async ({ signedIn: page }) => {
    await page.goto('/app/monitors/000000000000000000000000/developments');
    await expect(page.getByRole('alert')).toHaveText('Invalid monitor ID');
    const main = page.locator('#app-main-scroll');
    await expect(main.getByText('Loading…')).toHaveCount(0);
    await expect(main.locator('.animate-pulse')).toHaveCount(0);
  });
});

test.describe('a phone-width window', () => {
  test.use({ viewport: { width: 390, height: 844 } });

  test('the developments pager stays above the tab bar and pages', async ({ signedIn: page, service }) => {
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors/${id}/developments`);
    await expect(page.getByTestId('developments-scroll').locator('[data-development-id]').first()).toBeVisible();
    const next = page.getByRole('button', { name: 'Next', exact: true });
    await next.scrollIntoViewIfNeeded();
    // Scrolled to the very end, as far as a user can go.
    await page.locator('#app-main-scroll').evaluate((main) => main.scrollTo(0, main.scrollHeight));
    const tabBarTop = (await page.getByTestId('tab-bar').boundingBox())!.y;
    const nextBox = (await next.boundingBox())!;
    expect(nextBox.y + nextBox.height).toBeLessThanOrEqual(tabBarTop);
    await next.click();
    await expect(page.getByText('Page 2 / 2')).toBeVisible();
    await expect(page).toHaveURL(new RegExp(`/app/monitors/${id}/developments$`));
  });
});

test.describe('accessible names', () => {
  test.use({ viewport: { width: 1440, height: 900 } });

  test('headings and buttons with a count are named without the count run into them', async ({ signedIn: page }) => {
    await page.goto('/app/monitors/manage');
    await expect(page.getByRole('heading', { name: 'Hot topics', exact: true })).toBeVisible();

    await page.goto('/app/monitors');
    const topics = page.getByRole('complementary', { name: 'Topics' });
    const row = topics.getByRole('button', { name: 'AI chip export controls', exact: true });
    await expect(row).toBeVisible();
    // What the row says beside its title stays available as its description.
    await expect(row).toHaveAccessibleDescription(/\S/);
  });
});

test.describe('a common laptop window', () => {
  test.use({ viewport: { width: 1100, height: 800 } });

  test('the weekly brief is one scroll away under a short developments list', async ({ signedIn: page, service }) => {
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors?monitor=${id}`);
    const developments = page.getByRole('region', { name: 'Developments' });
    const rows = developments.locator('[data-development-id]');
    await expect(rows.first()).toBeVisible();
    const brief = page.getByRole('heading', { name: 'Weekly brief' });
    await expect(brief).toBeVisible();
    const briefTop = await brief.evaluate((heading) => {
      const main = document.getElementById('app-main-scroll')!;
      return heading.getBoundingClientRect().top - main.getBoundingClientRect().top + main.scrollTop;
    });
    expect(briefTop).toBeLessThan(2 * 800);

    const shown = await rows.count();
    await developments.getByRole('button', { name: 'Show more' }).click();
    await expect.poll(() => rows.count()).toBeGreaterThan(shown);
    await developments.getByRole('button', { name: 'Collapse' }).click();
    await expect(rows).toHaveCount(shown);
  });
});

test.describe('small things a user notices', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('a Shift press between G and the second key keeps the sequence', async ({ signedIn: page }) => {
    await page.clock.install();
    await page.goto('/app/community');
    await expect(rail(page)).toBeVisible();
    // However slowly a busy machine delivers the keys, they come within the 800 ms of the page's clock.
    await page.clock.pauseAt(Date.now() + 600_000);
    await page.keyboard.press('g');
    await page.keyboard.press('Shift+M');
    await expect(page).toHaveURL(/\/app\/monitors/);
  });

  test('the legal pages lead back', async ({ page }) => {
    // Opened from a link in a new tab or typed in, back is the sign-in screen.
    await page.goto('/legal/privacy');
    await page.getByRole('link', { name: /Back/ }).click();
    await expect(page).toHaveURL(/\/login$/);
    await expect(page.getByRole('button', { name: 'Sign in', exact: true })).toBeVisible();
  });

  test('the sign-in form stays where it is when its error appears', async ({ page }) => {
    await page.goto('/login');
    const email = page.getByLabel('Email');
    const submit = page.getByRole('button', { name: 'Sign in', exact: true });
    await email.fill('nobody@example.org');
    await page.getByLabel('Password').fill('not-the-password');
    const before = [(await email.boundingBox())!.y, (await submit.boundingBox())!.y];
    await submit.click();
    await expect(page.getByRole('alert')).toBeVisible();
    expect([(await email.boundingBox())!.y, (await submit.boundingBox())!.y]).toEqual(before);
  });

  test('Korean text is drawn with a font that has Hangul', async ({ page }) => {
    await page.goto('/legal/terms');
    // A syllable drawn like a code point no font has is an empty box.
    const drawnLikeMissing = await page.evaluate(() => {
      const draw = (text: string) => {
        const canvas = document.createElement('canvas');
        canvas.width = 64;
        canvas.height = 64;
        const context = canvas.getContext('2d')!;
        context.font = '40px sans-serif';
        context.fillText(text, 4, 48);
        return Array.from(context.getImageData(0, 0, 64, 64).data).join(',');
      };
      return draw('한') === draw('\u{10FFFD}');
    });
    expect(drawnLikeMissing).toBe(false);
  });
});
