// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { commandRegistry, registerCommand, type Command } from './commandRegistry';
import { filterPaletteCommands, paletteStore } from './paletteStore';
import {
  DEFAULT_LAYOUT,
  createWorkspaceLayoutStore,
  readLayoutText,
  type LayoutShellFile,
} from './workspaceLayoutStore';

describe('reading the stored layout', () => {
  it.each([
    ['nothing stored', null, {}],
    ['broken JSON', '{nav', {}],
    ['a JSON array', '[1,2]', {}],
    ['a list width of 900', '{"listWidth":900}', { listWidth: 520 }],
    ['a list width of "wide"', '{"listWidth":"wide"}', { listWidth: 320 }],
    ['a list width of 10', '{"listWidth":10}', { listWidth: 280 }],
    ['an inspector width of 1000', '{"inspectorWidth":1000}', { inspectorWidth: 480 }],
    ['an inspector width of 300', '{"inspectorWidth":300}', { inspectorWidth: 300 }],
    ['navCollapsed truthy', '{"navCollapsed":1}', { navCollapsed: true }],
    ['navCollapsed "", falsy', '{"navCollapsed":""}', { navCollapsed: false }],
    ['inspector closed only by false', '{"inspectorOpen":0,"restoreOnLaunch":null}', {}],
    [
      'inspector closed',
      '{"inspectorOpen":false,"restoreOnLaunch":false}',
      { inspectorOpen: false, restoreOnLaunch: false },
    ],
    ['ids that are not text', '{"lastMonitorId":42,"lastNotificationId":"n1"}', { lastNotificationId: 'n1' }],
  ])('%s', (_name, text, changes) => {
    expect(readLayoutText(text)).toEqual({ ...DEFAULT_LAYOUT, ...changes });
  });
});

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const data = new Map(Object.entries(initial));
  return {
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (k) => data.get(k) ?? null,
    key: (i) => [...data.keys()][i] ?? null,
    removeItem: (k) => void data.delete(k),
    setItem: (k, v) => void data.set(k, String(v)),
  };
}

function fakeShellFile(stored?: unknown): LayoutShellFile & { writes: unknown[] } {
  const writes: unknown[] = [];
  return {
    writes,
    read: vi.fn(async () => stored),
    write: vi.fn(async (_key: string, value: unknown) => {
      writes.push(value);
    }),
  };
}

describe('the layout store', () => {
  it('starts from local storage and writes every change to both places', () => {
    const storage = memoryStorage({ 'norvale.workspace.layout.v2': '{"listWidth":400}' });
    const shell = fakeShellFile();
    const store = createWorkspaceLayoutStore({ storage: () => storage, shellFile: () => shell });
    expect(store.getState().listWidth).toBe(400);
    expect(store.getState().hydrated).toBe(false);

    store.getState().setListWidth(9999);
    store.getState().toggleNavCollapsed();
    expect(JSON.parse(storage.getItem('norvale.workspace.layout.v2')!)).toEqual({
      ...DEFAULT_LAYOUT,
      listWidth: 520,
      navCollapsed: true,
    });
    expect(shell.writes.at(-1)).toEqual({ ...DEFAULT_LAYOUT, listWidth: 520, navCollapsed: true });
    expect(JSON.parse(storage.getItem('norvale.workspace.layout.v2')!)).not.toHaveProperty('hydrated');
  });

  it('writes a dragged width once, when the drag ends', () => {
    const storage = memoryStorage({});
    const shell = fakeShellFile();
    const store = createWorkspaceLayoutStore({ storage: () => storage, shellFile: () => shell });
    for (const width of [330, 345, 360, 9999, 410]) store.getState().previewListWidth(width);
    expect(store.getState().listWidth).toBe(410);
    expect(shell.writes).toEqual([]);
    expect(storage.getItem('norvale.workspace.layout.v2')).toBeNull();
    store.getState().persistLayout();
    expect(shell.writes).toEqual([{ ...DEFAULT_LAYOUT, listWidth: 410 }]);
    expect(JSON.parse(storage.getItem('norvale.workspace.layout.v2')!).listWidth).toBe(410);
  });

  it('hydrates from the shell copy over the defaults, clamping again, and stores it locally', async () => {
    const storage = memoryStorage({ 'norvale.workspace.layout.v2': '{"listWidth":400,"navCollapsed":true}' });
    const shell = fakeShellFile({ inspectorWidth: 100, lastMonitorId: 'm1', hydrated: false });
    const store = createWorkspaceLayoutStore({ storage: () => storage, shellFile: () => shell });
    await store.getState().hydrate();
    expect(store.getState()).toMatchObject({
      ...DEFAULT_LAYOUT,
      inspectorWidth: 280,
      lastMonitorId: 'm1',
      hydrated: true,
    });
    expect(JSON.parse(storage.getItem('norvale.workspace.layout.v2')!)).toMatchObject({
      listWidth: 320,
      lastMonitorId: 'm1',
    });
  });

  it('keeps the local values when the shell has no copy, fails, or is absent', async () => {
    const storage = memoryStorage({ 'norvale.workspace.layout.v2': '{"listWidth":400}' });
    const failing: LayoutShellFile = {
      read: () => Promise.reject(new Error('gone')),
      write: () => Promise.reject(new Error('gone')),
    };
    for (const shellFile of [() => fakeShellFile(undefined), () => failing, () => null]) {
      const store = createWorkspaceLayoutStore({ storage: () => storage, shellFile });
      await store.getState().hydrate();
      expect(store.getState()).toMatchObject({ listWidth: 400, hydrated: true });
      store.getState().setInspectorOpen(false);
      expect(store.getState().inspectorOpen).toBe(false);
    }
  });

  it('lives in memory when storage throws', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    } as unknown as Storage;
    const store = createWorkspaceLayoutStore({ storage: () => broken, shellFile: () => null });
    expect(store.getState().listWidth).toBe(320);
    store.getState().setListWidth(300);
    expect(store.getState().listWidth).toBe(300);
  });
});

describe('the palette', () => {
  const commands: Command[] = [
    { id: 'palette.toggle', labelKey: 'workspace.cmd.palette', run: () => {} },
    { id: 'nav.home', labelKey: 'nav.home', run: () => {} },
    { id: 'nav.monitors', labelKey: 'nav.monitors', run: () => {} },
    { id: 'workspace.toggleNav', labelKey: 'workspace.collapseNav', run: () => {} },
  ];
  const labels: Record<string, string> = {
    'workspace.cmd.palette': 'Command palette',
    'nav.home': 'Home',
    'nav.monitors': 'Topics',
    'workspace.collapseNav': 'Collapse',
  };
  it.each([
    ['', ['nav.home', 'nav.monitors', 'workspace.toggleNav']],
    ['  TOP ', ['nav.monitors']],
    ['nav.', ['nav.home', 'nav.monitors']],
    ['palette', []],
    ['collapse', ['workspace.toggleNav']],
    ['zzz', []],
  ])('%j keeps %j', (query, ids) => {
    expect(filterPaletteCommands(commands, query, (k) => labels[k]!).map((c) => c.id)).toEqual(ids);
  });

  it('opens empty, and empties its query when closing by toggle', () => {
    const palette = paletteStore.getState();
    palette.openPalette();
    palette.setQuery('home');
    palette.toggle();
    expect(paletteStore.getState()).toMatchObject({ open: false, query: '' });
    palette.toggle();
    expect(paletteStore.getState().open).toBe(true);
    palette.closePalette();
  });
});

describe('the command registry', () => {
  it('replaces by id, and a stale removal leaves the replacement alone', () => {
    const first: Command = { id: 'x.test', labelKey: 'nav.home', run: vi.fn() };
    const second: Command = { id: 'x.test', labelKey: 'nav.home', run: vi.fn() };
    const removeFirst = registerCommand(first);
    const removeSecond = registerCommand(second);
    removeFirst();
    expect(commandRegistry.runCommand('x.test')).toBe(true);
    expect(second.run).toHaveBeenCalled();
    expect(first.run).not.toHaveBeenCalled();
    removeSecond();
    expect(commandRegistry.runCommand('x.test')).toBe(false);
  });
});
