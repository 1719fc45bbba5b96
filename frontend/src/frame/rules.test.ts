import { describe, expect, it, vi } from 'vitest';
import { listCommands, type Command } from '@/layout';
import { chordMatches, createFrameKeyHandler, type KeyInput } from './keyboard';
import { registerFrameCommands } from './frameCommands';
import { NAV_ITEMS, badgeText, isRailItemActive, isTabActive } from './navItems';

const key = (k: string, extra: Partial<KeyInput> = {}): KeyInput => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...extra,
});

describe('chords', () => {
  const palette = { key: 'k', mod: true };
  it.each([
    ['Ctrl+K', key('k', { ctrlKey: true }), true],
    ['Cmd+K', key('k', { metaKey: true }), true],
    ['Ctrl+Shift+K', key('K', { ctrlKey: true, shiftKey: true }), false],
    ['K alone', key('k'), false],
    ['Ctrl+K with caps lock', key('K', { ctrlKey: true }), true],
    ['Ctrl+J', key('j', { ctrlKey: true }), false],
  ])('%s matches the palette chord: %s', (_name, event, matches) => {
    expect(chordMatches(palette, event)).toBe(matches);
  });

  it('matches a chord that asks for Shift only with Shift held', () => {
    expect(chordMatches({ key: 'p', mod: true, shift: true }, key('P', { ctrlKey: true, shiftKey: true }))).toBe(true);
    expect(chordMatches({ key: 'p', mod: true, shift: true }, key('p', { ctrlKey: true }))).toBe(false);
  });
});

describe('the frame key handler', () => {
  function setup(commands: Command[] = []) {
    let now = 1000;
    const navigate = vi.fn();
    const handle = createFrameKeyHandler({ commands: () => commands, navigate, now: () => now });
    const press = (k: string, extra: Partial<KeyInput> = {}, target: EventTarget | null = document.body) => {
      const event = new KeyboardEvent('keydown', { key: k, cancelable: true, ...extra });
      Object.defineProperty(event, 'target', { value: target });
      handle(event);
      return event;
    };
    return { navigate, press, wait: (ms: number) => (now += ms) };
  }

  it.each([
    ['g then m', ['g', 'm'], 0, '/app/monitors'],
    ['G then H', ['G', 'H'], 0, '/app/home'],
    ['g then n after 800 ms', ['g', 'n'], 800, '/app/notifications'],
    ['g, a pause of a second, then m', ['g', 'm'], 1000, null],
    ['g then x', ['g', 'x'], 0, null],
    ['m alone', ['m'], 0, null],
  ])('%s', (_name, keys, pause, target) => {
    const { navigate, press, wait } = setup();
    press(keys[0]!);
    wait(pause);
    const last = press(keys[1] ?? keys[0]!);
    if (target) {
      expect(navigate).toHaveBeenCalledWith(target);
      expect(last.defaultPrevented).toBe(true);
    } else {
      expect(navigate).not.toHaveBeenCalled();
    }
  });

  it('ignores keys typed into fields, and the sequence ends after its second key', () => {
    const { navigate, press } = setup();
    const input = document.createElement('input');
    press('g', {}, input);
    press('m');
    expect(navigate).not.toHaveBeenCalled();
    press('g');
    press('x');
    press('m');
    expect(navigate).not.toHaveBeenCalled();
  });

  it('runs a chord command, which also ends a pending G sequence', () => {
    const run = vi.fn();
    const { navigate, press } = setup([{ id: 'p', labelKey: 'nav.home', chord: { key: 'k', mod: true }, run }]);
    press('g');
    const event = press('k', { ctrlKey: true });
    expect(run).toHaveBeenCalledTimes(1);
    expect(event.defaultPrevented).toBe(true);
    press('m');
    expect(navigate).not.toHaveBeenCalled();
  });

  it('does not start a sequence with Ctrl, Cmd or Alt held', () => {
    const { navigate, press } = setup();
    press('g', { altKey: true });
    press('m');
    press('g', { ctrlKey: true });
    press('h');
    expect(navigate).not.toHaveBeenCalled();
  });
});

describe("the frame's commands", () => {
  it("lists a command per offered screen in the palette's order, the G sequences as their shortcuts", () => {
    const navigate = vi.fn();
    const remove = registerFrameCommands(navigate);
    const registered = [...listCommands()];
    remove();
    expect(listCommands()).toEqual([]);
    expect(registered.map((c) => [c.id, c.shortcutLabel ?? ''])).toEqual([
      ['palette.toggle', 'Ctrl+K'],
      ['nav.home', 'G H'],
      ['nav.monitors', 'G M'],
      ['nav.notifications', 'G N'],
      ['nav.community', ''],
      ['nav.me', ''],
      ['nav.manage', ''],
      ['workspace.toggleNav', 'Ctrl+B'],
      ['workspace.toggleInspector', 'Ctrl+\\'],
    ]);
    registered.find((c) => c.id === 'nav.me')!.run();
    expect(navigate).toHaveBeenCalledWith('/app/me');
  });
});

describe('navigation highlighting', () => {
  const item = (id: string) => NAV_ITEMS.find((entry) => entry.id === id)!;
  it.each([
    ['/app/monitors/abc/developments', 'monitors'],
    ['/app/monitors', 'monitors'],
    ['/app/monitors/manage', null],
    ['/app/monitors/abc/settings', null],
    ['/app/notifications/n1', 'notifications'],
    ['/app/home', 'home'],
    ['/app/homes', null],
    ['/app/me', 'me'],
  ])('on a narrow viewport %s highlights the tab %s', (path, id) => {
    const active = NAV_ITEMS.filter((entry) => entry.inTabBar && isTabActive(entry, path)).map((entry) => entry.id);
    expect(active).toEqual(id ? [id] : []);
  });

  it('on the wide rail highlights Topics only on /app/monitors itself', () => {
    expect(isRailItemActive(item('monitors'), '/app/monitors')).toBe(true);
    expect(isRailItemActive(item('monitors'), '/app/monitors/abc/developments')).toBe(false);
    expect(isRailItemActive(item('manage'), '/app/monitors/manage')).toBe(true);
  });

  it.each([
    [0, null],
    [-3, null],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [120, '99+'],
  ])('an unread count of %s reads %j', (count, text) => {
    expect(badgeText(count)).toBe(text);
  });
});
