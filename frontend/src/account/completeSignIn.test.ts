// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { currentLanguage, setLanguage } from '@/i18n';
import { sessionStore } from '@/session';
import { completeSignIn } from './completeSignIn';

const decision = vi.hoisted(() => ({
  resolvePostSignInPath: vi.fn(async (from?: string | null) => from ?? '/app/monitors'),
}));
vi.mock('@/onboarding', () => decision);

afterEach(async () => {
  sessionStore.getState().clear();
  await setLanguage('en');
});

describe('completeSignIn', () => {
  it('stores the session with the id taken from _id, switches to the user language and replaces the entry', async () => {
    const navigate = vi.fn();
    await completeSignIn(
      {
        access_token: 'tok-1',
        user: { _id: 'u-7', email: 'li@example.org', username: 'Li', timeZone: 'Mars/Base', locale: 'zh-Hant' },
      },
      navigate,
      '/app/notifications',
    );
    expect(sessionStore.getState()).toMatchObject({
      token: 'tok-1',
      impersonation: false,
      user: { id: 'u-7', timeZone: 'Asia/Shanghai', locale: 'zh-CN' },
    });
    expect(currentLanguage()).toBe('zh-CN');
    expect(decision.resolvePostSignInPath).toHaveBeenCalledWith('/app/notifications');
    expect(navigate).toHaveBeenCalledWith('/app/notifications', { replace: true });
  });

  it('asks the decision only after the session is stored, so its requests carry the token', async () => {
    let tokenSeen: string | null = null;
    decision.resolvePostSignInPath.mockImplementationOnce(async () => {
      tokenSeen = sessionStore.getState().token;
      return '/app/official-onboarding';
    });
    const navigate = vi.fn();
    await completeSignIn({ access_token: 'tok-2', user: { id: 'u1', email: 'a@b.c', username: 'A' } }, navigate);
    expect(tokenSeen).toBe('tok-2');
    expect(navigate).toHaveBeenCalledWith('/app/official-onboarding', { replace: true });
  });
});
