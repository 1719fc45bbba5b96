import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const bridge = vi.hoisted(() => ({ inShell: false, setDesktopWindowTheme: vi.fn() }));
vi.mock('@/desktop', () => ({
  isDesktopShell: () => bridge.inShell,
  desktopBridge: { setDesktopWindowTheme: bridge.setDesktopWindowTheme },
}));

async function loadFresh() {
  vi.resetModules();
  return import('./themeStore');
}

describe('themeStore', () => {
  beforeEach(() => {
    document.head.innerHTML = '<meta name="theme-color" content="#1a120e">';
    document.documentElement.setAttribute('data-theme', 'dark');
    document.documentElement.style.colorScheme = 'dark';
    bridge.inShell = false;
    bridge.setDesktopWindowTheme.mockReset().mockResolvedValue(undefined);
  });
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('switches a page painted dark to light as the bundle starts and stores "light"', async () => {
    localStorage.setItem('norvale_theme_preference', 'dark');
    const { themeStore } = await loadFresh();
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(document.documentElement.style.colorScheme).toBe('light');
    expect(document.querySelector('meta[name="theme-color"]')!.getAttribute('content')).toBe('#bdbab3');
    expect(localStorage.getItem('norvale_theme_preference')).toBe('light');
    expect(themeStore.getState()).toMatchObject({ preference: 'light', resolvedMode: 'light' });
    expect(bridge.setDesktopWindowTheme).not.toHaveBeenCalled();
  });

  it.each([
    ['setPreference', 'dark'],
    ['setPreference', 'system'],
    ['syncSystemScheme', 'dark'],
  ] as const)('%s(%s) re-applies light', async (operation, value) => {
    const { themeStore } = await loadFresh();
    document.documentElement.setAttribute('data-theme', 'dark');
    localStorage.setItem('norvale_theme_preference', 'dark');
    themeStore.getState()[operation](value);
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(localStorage.getItem('norvale_theme_preference')).toBe('light');
    expect(themeStore.getState().preference).toBe('light');
  });

  it('goes light even when storage throws', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    await loadFresh();
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
  });

  it('in the shell asks the window for light, and a refusal changes nothing in the page', async () => {
    bridge.inShell = true;
    bridge.setDesktopWindowTheme.mockRejectedValue(new Error('window gone'));
    const { themeStore } = await loadFresh();
    themeStore.getState().syncSystemScheme('dark');
    await Promise.resolve();
    expect(bridge.setDesktopWindowTheme).toHaveBeenCalledWith('light');
    expect(bridge.setDesktopWindowTheme).toHaveBeenCalledTimes(2);
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
  });
});
