import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { noticeStore } from '@/kit';
import { QueryProvider } from '@/query';
import type { DevelopmentRecord } from '@/monitorModel';

const api = vi.hoisted(() => ({ listDevelopments: vi.fn(), getMonitorIntelligence: vi.fn() }));
vi.mock('@/monitorModel', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/monitorModel')>()),
  ...api,
}));
const raster = vi.hoisted(() => ({ toPng: vi.fn() }));
vi.mock('html-to-image', () => raster);

const { ShareMenu, DevelopmentShareButton, placeShareMenu } = await import('.');
const { captureShareCard } = await import('./capture');

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const development = (id: string): DevelopmentRecord => ({
  id,
  title: `Development ${id}`,
  createdAt: '2026-03-04T02:00:00Z',
  sourcePreviews: [{ sourceId: 's', displayName: 'Reuters', avatarUrl: 'https://img.example/r.png' }],
});

function installShell(handlers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  window.__NORVALE__ = {
    invoke: async (cmd, args = {}) => {
      calls.push([cmd, args]);
      return handlers[cmd]?.(args) ?? null;
    },
    listen: async () => () => {},
  };
  return calls;
}

beforeEach(() => {
  raster.toPng.mockResolvedValue(PNG);
  api.getMonitorIntelligence.mockResolvedValue({
    monitorId: 'm1',
    intelligenceReady: true,
    weeklyBrief: ['Rates rose.'],
  });
  api.listDevelopments.mockResolvedValue({ items: [development('a')], total: 1 });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  delete window.__NORVALE__;
  noticeStore.getState().hide();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('menu placement', () => {
  const viewport = { width: 1000, height: 800 };
  it.each([
    [
      'below, right-aligned to the button',
      { top: 100, bottom: 132, right: 900 },
      { width: 150, height: 120 },
      { left: 724, top: 138 },
    ],
    [
      'kept 8 px inside the left edge',
      { top: 100, bottom: 132, right: 60 },
      { width: 200, height: 120 },
      { left: 8, top: 138 },
    ],
    [
      'above when below is too small',
      { top: 700, bottom: 732, right: 900 },
      { width: 180, height: 120 },
      { left: 720, top: 574 },
    ],
    [
      'below, pulled up, when above is smaller still',
      { top: 100, bottom: 700, right: 900 },
      { width: 180, height: 120 },
      { left: 720, top: 672 },
    ],
  ])('%s', (_, button, menu, placement) => {
    expect(placeShareMenu(button, menu, viewport)).toEqual(placement);
  });
});

describe('capture', () => {
  it('renders at twice the size on paper, leaves remote pictures out, and fails after 8 seconds', async () => {
    const card = document.createElement('article');
    await expect(captureShareCard(card)).resolves.toBe(PNG);
    const options = raster.toPng.mock.calls[0]![1];
    expect(options).toMatchObject({ pixelRatio: 2, cacheBust: false, skipFonts: true, backgroundColor: '#f3ead8' });
    const image = (src: string) => Object.assign(document.createElement('img'), { src });
    expect(
      [image('https://img.example/a.png'), image('data:image/png;base64,AA'), document.createElement('img')].map(
        options.filter,
      ),
    ).toEqual([false, true, true]);

    raster.toPng.mockReturnValue(new Promise(() => {}));
    await expect(captureShareCard(card, 20)).rejects.toThrow('capture timeout');
  });
});

async function openPreview() {
  render(<DevelopmentShareButton development={development('a')} monitorTitle="Chips" viewerTz="UTC" />);
  fireEvent.click(await screen.findByRole('button', { name: 'Share' }));
  await screen.findByRole('dialog', { name: 'Share preview' });
  expect(screen.getByRole('button', { name: 'Share' })).toBeDisabled();
}

describe('preview inside the shell', () => {
  it('a cancelled save keeps the preview open with no notice; a saved one closes it', async () => {
    let answer = false;
    const calls = installShell({ save_share_png: () => answer });
    await openPreview();
    fireEvent.click(screen.getByRole('button', { name: 'Save image' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Save image' })).toBeEnabled());
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(noticeStore.getState().notice).toBeNull();
    expect(calls).toEqual([
      ['save_share_png', { dataUrl: PNG, defaultName: 'norvale-share.png', title: 'Save image' }],
    ]);

    answer = true;
    fireEvent.click(screen.getByRole('button', { name: 'Save image' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(noticeStore.getState().notice).toMatchObject({ message: 'Image saved', type: 'success' });
  });

  it('a failed copy says so, keeps the preview, and ignores Escape while the export runs', async () => {
    let fail: ((reason: Error) => void) | null = null;
    installShell({ copy_share_png_to_clipboard: () => new Promise((_, reject) => (fail = reject)) });
    await openPreview();
    fireEvent.click(screen.getByRole('button', { name: 'Copy image' }));
    await screen.findByRole('button', { name: 'Preparing image…' });
    expect(screen.getByRole('button', { name: 'Save image' })).toBeDisabled();
    await waitFor(() => expect(document.querySelector('[data-avatar="image"]')).toBeNull());
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    // The capture runs before the copy command is asked; fail only the call that was made.
    await waitFor(() => expect(fail).not.toBeNull());
    await act(async () => fail!(new Error('clipboard closed')));
    await waitFor(() =>
      expect(noticeStore.getState().notice).toMatchObject({ message: 'Could not copy', type: 'error' }),
    );
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(document.querySelector('[data-avatar="image"]')).not.toBeNull();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('share menu', () => {
  it('offers no report link without a slug and keeps the menu open when there is nothing to share', async () => {
    api.listDevelopments.mockResolvedValue({ items: [], total: 0 });
    render(<ShareMenu monitorId="m1" monitorTitle="Chips" publicReportSlug="  " />, { wrapper: QueryProvider });
    fireEvent.click(await screen.findByRole('button', { name: 'Share' }));
    expect(screen.getByRole('button', { name: 'Share' })).toHaveAttribute('aria-expanded', 'true');
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual([
      'Last 5 developments',
      'Weekly brief',
    ]);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Last 5 developments' }));
    await waitFor(() =>
      expect(noticeStore.getState().notice).toMatchObject({ message: 'Nothing to share yet', type: 'info' }),
    );
    expect(screen.getByRole('menu')).toBeInTheDocument();
    expect(api.listDevelopments).toHaveBeenCalledWith('m1', { page: 1, pageSize: 5, recentHours: 2160 });
    expect(api.getMonitorIntelligence).toHaveBeenCalledWith('m1', '?recentHours=2160&briefProfile=weekly_rolling');
  });

  it('disables the weekly brief once an empty brief arrived, and previews the last five', async () => {
    api.getMonitorIntelligence.mockResolvedValue({ monitorId: 'm1', intelligenceReady: true, weeklyBrief: [] });
    api.listDevelopments.mockResolvedValue({ items: ['a', 'b', 'c', 'd', 'e', 'f'].map(development), total: 6 });
    render(<ShareMenu monitorId="m1" monitorTitle="Chips" publicReportSlug="chips" />, { wrapper: QueryProvider });
    fireEvent.click(await screen.findByRole('button', { name: 'Share' }));
    await waitFor(() => expect(screen.getByRole('menuitem', { name: 'Weekly brief' })).toBeDisabled());
    fireEvent.click(screen.getByRole('menuitem', { name: 'Last 5 developments' }));
    await screen.findByRole('dialog', { name: 'Share preview' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.querySelectorAll('[data-share-row]')).toHaveLength(5);
  });

  it('asks for the brief again when it is picked after the load on opening failed', async () => {
    api.getMonitorIntelligence.mockClear();
    api.getMonitorIntelligence.mockRejectedValueOnce(new Error('service down')).mockResolvedValue({
      monitorId: 'm1',
      intelligenceReady: true,
      weeklyBrief: ['Rules tightened'],
      briefMeta: { runId: 'r1', completedAt: '2026-03-04T10:00:00Z', periodKey: 'weekly:168h' },
    });
    render(<ShareMenu monitorId="m1" monitorTitle="Chips" />, { wrapper: QueryProvider });
    fireEvent.click(await screen.findByRole('button', { name: 'Share' }));
    await waitFor(() => expect(api.getMonitorIntelligence).toHaveBeenCalledTimes(1));
    const brief = screen.getByRole('menuitem', { name: 'Weekly brief' });
    await waitFor(() => expect(brief).toBeEnabled());
    fireEvent.click(brief);
    await screen.findByRole('dialog', { name: 'Share preview' });
    expect(api.getMonitorIntelligence).toHaveBeenCalledTimes(2);
  });

  it('copies the absolute report address', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<ShareMenu monitorId="m1" monitorTitle="Chips" publicReportSlug=" a/b " />, { wrapper: QueryProvider });
    fireEvent.click(await screen.findByRole('button', { name: 'Share' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Copy topic report link' }));
    await waitFor(() => expect(noticeStore.getState().notice?.message).toBe('Topic report link copied'));
    expect(writeText).toHaveBeenCalledWith(expect.stringMatching(/^https?:\/\/[^/]+\/r\/a%2Fb\/en$/));
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('renders nothing without a monitor id', () => {
    const { container } = render(<ShareMenu monitorId="" monitorTitle="" />, { wrapper: QueryProvider });
    expect(container).toBeEmptyDOMElement();
  });
});
