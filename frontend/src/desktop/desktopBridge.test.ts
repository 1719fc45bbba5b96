import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeStoreHandlers, installFakeShell, type FakeShell } from './fakeShell.testing';

// Each test gets fresh module state (caches, the id map, listeners).
async function load() {
  vi.resetModules();
  const index = await import('./index');
  const shell = await import('./services/notifications');
  return { ...index, shell };
}

afterEach(() => {
  delete window.__NORVALE__;
  vi.restoreAllMocks();
});

describe('in a browser', () => {
  it('answers the fixed fallbacks without reaching for a shell', async () => {
    const { desktopBridge: b, isDesktopShell } = await load();
    expect(isDesktopShell()).toBe(false);
    const answers = {
      focus: await b.focusDesktopMainWindow(),
      device: await b.getDesktopDeviceInfo(),
      autostart: await b.getDesktopAutostartPreference(),
      permissionState: await b.getDesktopNotificationPermissionState(),
      permission: b.getDesktopNotificationPermission(),
      badge: await b.setDesktopUnreadBadge(3),
      secure: await b.secureStorageGet('norvale_auth'),
      secureSet: await b.secureStorageSet('norvale_auth', 'x'),
      notify: await b.showDesktopNotification({ title: 't', body: 'b', notificationId: 'n1' }),
      wire: await b.wireDesktopNotificationActions(),
      visible: await b.isDesktopMainWindowVisible(),
      update: await b.checkDesktopAppUpdate(),
    };
    expect(answers).toEqual({
      focus: false,
      device: null,
      autostart: false,
      permissionState: 'unsupported',
      permission: 'unsupported',
      badge: false,
      secure: null,
      secureSet: false,
      notify: false,
      wire: null,
      visible: true,
      update: null,
    });
    await expect(b.saveSharePng('data:', 'a.png', 'A')).rejects.toThrow('not desktop');
    await expect(b.copySharePngToClipboard('data:')).rejects.toThrow('not desktop');
  });

  it('opens http(s) addresses in a new tab and refuses everything else', async () => {
    const { openExternalUrl } = await load();
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    expect(await openExternalUrl('  https://example.org/a?b=1  ')).toBe(true);
    expect(open).toHaveBeenLastCalledWith('https://example.org/a?b=1', '_blank', 'noopener,noreferrer');
    for (const refused of ['mailto:a@example.org', '/r/abc', 'javascript:alert(1)', '', 'example.org']) {
      expect(await openExternalUrl(refused)).toBe(false);
    }
    expect(open).toHaveBeenCalledTimes(1);
  });
});

describe('platform matrix', () => {
  it.each([
    [false, 'Mozilla/5.0 (X11; Linux x86_64)', 'web'],
    [true, 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'desktop-linux'],
    [true, 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 'desktop-macos'],
    [true, 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'desktop-windows'],
    [true, 'Mozilla/5.0 (Linux; Android 14; Pixel 8)', 'mobile-android'],
    [true, 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'desktop-macos'],
    [true, 'Mozilla/5.0 (iPad; CPU OS 17_0)', 'mobile-ios'],
    [true, 'SomethingElse/1.0', 'unknown'],
    [true, '', 'unknown'],
  ] as const)('shell=%s %s → %s', async (inShell, ua, kind) => {
    const { platformKindFor } = await load();
    expect(platformKindFor(inShell, ua)).toBe(kind);
  });

  it('gives Linux inside the shell the desktop capabilities, the web only the opener', async () => {
    const { hasCapability } = await load();
    expect(hasCapability('workspacePersistence', 'desktop-linux')).toBe(true);
    expect(hasCapability('autostart', 'desktop-linux')).toBe(true);
    expect(hasCapability('workspacePersistence', 'web')).toBe(false);
    expect(hasCapability('externalOpener', 'web')).toBe(true);
    expect(hasCapability('tray', 'mobile-android')).toBe(false);
  });

  it('reads the kind from the page', async () => {
    const { platformKind } = await load();
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (X11; Linux x86_64)');
    expect(platformKind()).toBe('web');
    installFakeShell();
    expect(platformKind()).toBe('desktop-linux');
  });
});

describe('when the shell rejects every command', () => {
  it('answers each operation’s failure shape, or lets the rejection reach the caller', async () => {
    const { desktopBridge: b, openExternalUrl, desktopStoreFile } = await load();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    window.__NORVALE__ = {
      invoke: (cmd) => Promise.reject(new Error(`shell refused ${cmd}`)),
      listen: (event) => Promise.reject(new Error(`shell refused ${event}`)),
    };
    const answers = {
      foreground: await b.isDesktopAppInForeground(),
      visible: await b.isDesktopMainWindowVisible(),
      focus: await b.focusDesktopMainWindow(),
      badge: await b.setDesktopUnreadBadge(1),
      attention: await b.requestDesktopUserAttention(),
      clear: await b.clearDesktopUserAttention(),
      flash: await b.flashDesktopTray(1),
      theme: await b.setDesktopWindowTheme('dark'),
      permissionState: await b.getDesktopNotificationPermissionState(),
      permission: await b.ensureDesktopNotificationPermission(),
      notify: await b.showDesktopNotification({ title: 't', body: 'b', notificationId: 'n1' }),
      wire: await b.wireDesktopNotificationActions(),
      secure: await b.secureStorageGet('k'),
      secureSet: await b.secureStorageSet('k', 'v'),
      secureRemove: await b.secureStorageRemove('k'),
      autostart: await b.getDesktopAutostartPreference(),
      autostartSet: await b.setDesktopAutostartPreference(false),
      autostartDefault: await b.ensureDesktopAutostartDefault(),
      loginItem: await b.setDesktopAutostart(true),
      loginItemOn: await b.isDesktopAutostartEnabled(),
      opened: await openExternalUrl('https://example.org/'),
    };
    expect(answers).toEqual({
      foreground: document.visibilityState === 'visible',
      visible: true,
      focus: false,
      badge: false,
      attention: false,
      clear: false,
      flash: false,
      theme: undefined,
      permissionState: 'unsupported',
      permission: false,
      notify: false,
      wire: null,
      secure: null,
      secureSet: false,
      secureRemove: false,
      // An unreadable choice counts as the fresh profile's default.
      autostart: true,
      autostartSet: false,
      autostartDefault: undefined,
      loginItem: false,
      loginItemOn: false,
      opened: false,
    });
    await expect(b.getDesktopDeviceInfo()).rejects.toThrow('shell refused get_desktop_device_info');
    await expect(b.checkDesktopAppUpdate()).rejects.toThrow('shell refused plugin:updater|check');
    await expect(b.relaunchDesktopApp()).rejects.toThrow('shell refused plugin:process|relaunch');
    await expect(b.saveSharePng('data:', 'a.png', 'A')).rejects.toThrow('shell refused save_share_png');
    await expect(b.copySharePngToClipboard('data:')).rejects.toThrow('shell refused copy_share_png_to_clipboard');
    await expect(desktopStoreFile().read('k')).rejects.toThrow('shell refused plugin:store|get');
  });
});

describe('inside the shell', () => {
  let fake: FakeShell;
  let files: Record<string, Record<string, unknown>>;

  beforeEach(() => {
    files = {};
    fake = installFakeShell({
      ...fakeStoreHandlers(files),
      set_desktop_unread_badge: () => null,
      flash_desktop_tray: () => null,
      clear_desktop_user_attention: () => null,
      show_desktop_main_window: () => null,
      get_desktop_device_info: () => ({
        deviceId: 'd-1',
        platform: 'linux',
        appVersion: '0.1.59',
        osVersion: 'linux',
      }),
      is_desktop_native_notification_available: () => false,
      'plugin:notification|notify': () => null,
      'plugin:autostart|enable': () => null,
      'plugin:autostart|disable': () => null,
    });
  });

  it('sends whole, non-negative counts to the tray', async () => {
    const { desktopBridge: b } = await load();
    for (const n of [3.7, -2, 0, 250, Number.NaN]) expect(await b.setDesktopUnreadBadge(n)).toBe(true);
    expect(fake.called('set_desktop_unread_badge').map((a) => a.count)).toEqual([3, 0, 0, 250, 0]);
    await b.flashDesktopTray(3.7);
    await b.flashDesktopTray(-2);
    expect(fake.called('flash_desktop_tray')).toEqual([{ unreadCount: 3 }, { unreadCount: 0 }]);
  });

  it('answers false and warns when the shell rejects a badge', async () => {
    const { desktopBridge: b } = await load();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    fake.handlers.set_desktop_unread_badge = () => {
      throw new Error('tray missing');
    };
    expect(await b.setDesktopUnreadBadge(2)).toBe(false);
    expect(warn).toHaveBeenCalled();
  });

  it('re-sends the unread count after clearing the attention request', async () => {
    const { desktopBridge: b, setUnreadCountReader } = await load();
    expect(await b.clearDesktopUserAttention()).toBe(true);
    expect(fake.called('set_desktop_unread_badge')).toEqual([]);
    setUnreadCountReader(() => 7);
    await b.clearDesktopUserAttention();
    expect(fake.called('set_desktop_unread_badge')).toEqual([{ count: 7 }]);
  });

  it('still shows and focuses the window when the show command fails', async () => {
    const { desktopBridge: b } = await load();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    fake.handlers.show_desktop_main_window = () => {
      throw new Error('no window');
    };
    fake.handlers['plugin:window|show'] = () => null;
    fake.handlers['plugin:window|unminimize'] = () => {
      throw new Error('not minimised');
    };
    fake.handlers['plugin:window|set_focus'] = () => null;
    expect(await b.focusDesktopMainWindow()).toBe(true);
    expect(fake.calls.map((c) => c.cmd)).toEqual([
      'show_desktop_main_window',
      'plugin:window|show',
      'plugin:window|unminimize',
      'plugin:window|set_focus',
    ]);
    fake.handlers['plugin:window|show'] = () => {
      throw new Error('gone');
    };
    expect(await b.focusDesktopMainWindow()).toBe(false);
  });

  it('forgets the first numeric id after 201 notifications', async () => {
    const { desktopBridge: b, shell } = await load();
    for (let i = 1; i <= 201; i++) {
      expect(await b.showDesktopNotification({ title: 'T', body: 'B', notificationId: `n${i}` })).toBe(true);
    }
    const posted = fake.called('plugin:notification|notify');
    expect(posted[0]).toEqual({ id: 1, title: 'T', body: 'B', extra: { notificationId: 'n1' }, autoCancel: true });
    expect(shell.notificationIdMap.size).toBe(200);
    expect(shell.notificationIdMap.get(1)).toBeUndefined();
    expect(shell.notificationIdMap.get(2)).toBe('n2');
    expect(shell.notificationIdMap.get(201)).toBe('n201');
  });

  it('opens the notification of an activation signal, by event or by numeric plug-in id', async () => {
    const { desktopBridge: b, setAppNavigator } = await load();
    const navigate = vi.fn();
    setAppNavigator(navigate);
    await b.showDesktopNotification({ title: 'T', body: 'B', notificationId: 'a/b' });
    const remove = await b.wireDesktopNotificationActions();
    expect(remove).toBeTypeOf('function');

    fake.emit('desktop-notification-activated', { notificationId: 'x 1' });
    fake.emit('desktop-notification-activated', { notificationId: '' });
    fake.emit('plugin:notification://action', { id: 1 });
    fake.emit('plugin:notification://action', { id: 99 });
    await vi.waitFor(() => expect(navigate).toHaveBeenCalledTimes(2));
    expect(navigate.mock.calls).toEqual([['/app/notifications/x%201'], ['/app/notifications/a%2Fb']]);
    // The unmapped id only brings the window forward.
    await vi.waitFor(() => expect(fake.called('show_desktop_main_window')).toHaveLength(3));

    // A web notification the system refused is reported as the refused command is.
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    fake.emit('desktop-notification-failed', { notificationId: 'a/b', error: 'post notification failed: refused' });
    expect(warn).toHaveBeenCalledWith('[desktopBridge] web notification failed', 'post notification failed: refused');

    // Wiring again reuses the listeners instead of doubling them.
    await b.wireDesktopNotificationActions();
    expect(fake.listeners.get('desktop-notification-activated')?.size).toBe(1);
    expect(fake.listeners.get('desktop-notification-failed')?.size).toBe(1);
    remove?.();
    expect(fake.listeners.get('desktop-notification-activated')?.size).toBe(0);
    expect(fake.listeners.get('desktop-notification-failed')?.size).toBe(0);
    expect(fake.listeners.get('plugin:notification://action')?.size).toBe(0);
  });

  it('turns the login item on for a fresh profile and keeps the user’s later choice', async () => {
    const { desktopBridge: b } = await load();
    await b.ensureDesktopAutostartDefault();
    expect(files['norvale-desktop.dat']).toEqual({ 'autostart.enabled': true });
    expect(fake.called('plugin:autostart|enable')).toHaveLength(1);
    expect(await b.getDesktopAutostartPreference()).toBe(true);

    expect(await b.setDesktopAutostartPreference(false)).toBe(true);
    await b.ensureDesktopAutostartDefault();
    expect(files['norvale-desktop.dat']).toEqual({ 'autostart.enabled': false });
    expect(fake.called('plugin:autostart|disable')).toHaveLength(2);
    expect(fake.called('plugin:autostart|enable')).toHaveLength(1);
    expect(await b.getDesktopAutostartPreference()).toBe(false);
  });

  it('moves a value of an earlier version out of the plain store file on first read', async () => {
    const { desktopBridge: b } = await load();
    const secure: Record<string, string> = {};
    fake.handlers['plugin:secure_storage|get'] = (a) => secure[String(a.key)] ?? null;
    fake.handlers['plugin:secure_storage|set'] = (a) => {
      secure[String(a.key)] = String(a.value);
      return null;
    };
    files['norvale-auth.dat'] = { norvale_auth: '{"token":"old"}' };

    expect(await b.secureStorageGet('norvale_auth')).toBe('{"token":"old"}');
    expect(secure.norvale_auth).toBe('{"token":"old"}');
    expect(files['norvale-auth.dat']).toEqual({});
    expect(await b.secureStorageGet('norvale_auth')).toBe('{"token":"old"}');
    expect(await b.secureStorageGet('other')).toBeNull();
  });

  it('keeps the old value in the file when the credential storage refuses it', async () => {
    const { desktopBridge: b } = await load();
    fake.handlers['plugin:secure_storage|get'] = () => null;
    fake.handlers['plugin:secure_storage|set'] = () => {
      throw new Error('locked collection');
    };
    files['norvale-auth.dat'] = { norvale_auth: 'v' };
    expect(await b.secureStorageGet('norvale_auth')).toBeNull();
    expect(files['norvale-auth.dat']).toEqual({ norvale_auth: 'v' });
    expect(await b.secureStorageSet('norvale_auth', 'w')).toBe(false);
  });

  it('asks the shell for notification permission only when native notifications exist', async () => {
    const { desktopBridge: b } = await load();
    fake.handlers.is_desktop_native_notification_available = () => true;
    fake.handlers.get_desktop_notification_permission_state = () => 'default';
    fake.handlers.request_desktop_notification_permission = () => {
      throw new Error('notification permission request timed out');
    };
    await expect(b.ensureDesktopNotificationPermission()).rejects.toThrow('timed out');
    fake.handlers.get_desktop_notification_permission_state = () => 'granted';
    expect(await b.ensureDesktopNotificationPermission()).toBe(true);
    fake.handlers.get_desktop_notification_permission_state = () => 'maybe';
    expect(await b.getDesktopNotificationPermissionState()).toBe('unsupported');
    // No web Notification API in this page: the web fallback answers false.
    expect(await b.ensureDesktopNotificationPermission()).toBe(false);
  });

  it('lends the desktop store file for other preferences, saving on every write', async () => {
    const { desktopStoreFile } = await load();
    const file = desktopStoreFile();
    await file.write('norvale.workspace.layout.v2', { navCollapsed: true });
    expect(await file.read('norvale.workspace.layout.v2')).toEqual({ navCollapsed: true });
    expect(await file.read('missing')).toBeUndefined();
    expect(fake.called('plugin:store|save')).toEqual([{ file: 'norvale-desktop.dat' }]);
    fake.remove();
    expect(await file.read('norvale.workspace.layout.v2')).toBeUndefined();
  });

  it('opens external addresses through the shell', async () => {
    const { openExternalUrl } = await load();
    fake.handlers['plugin:opener|open_url'] = () => null;
    expect(await openExternalUrl(' https://example.org/r/x ')).toBe(true);
    expect(fake.called('plugin:opener|open_url')).toEqual([{ url: 'https://example.org/r/x' }]);
    expect(await openExternalUrl('/r/x')).toBe(false);
  });
});
