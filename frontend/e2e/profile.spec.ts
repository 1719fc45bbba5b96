import {
  callService,
  createAccount,
  expect,
  impersonationPath,
  latestCode,
  seedSession,
  skipOnboarding,
  test,
} from './accountLive';

/** A mainland number no other run uses, so the service's per-number limits never meet. */
function freshPhone(): string {
  return `139${String(process.pid % 10000).padStart(4, '0')}${String(Date.now() % 10000).padStart(4, '0')}`;
}

test.describe('profile', () => {
  test('name and password are saved and the session follows', async ({ page, live, checkA11y }) => {
    // Three saves and a reload against a live service: more than one default budget on a busy machine.
    test.slow();
    const account = await createAccount(live, 'profile');
    await skipOnboarding(live, account);
    await seedSession(page, account);
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto('/app/home');
    // The navigation's Settings item leads to the page.
    await page.getByRole('link', { name: 'Settings' }).first().click();
    await expect(page).toHaveURL(/\/app\/me$/);
    const summary = page.getByTestId('profile-summary');
    await expect(summary).toContainText(account.email);
    await checkA11y();

    // A name of blanks cannot be saved; a real one can, and the header follows.
    const account_ = page.getByTestId('profile-account');
    const save = account_.getByRole('button', { name: 'Save profile' });
    await account_.getByLabel('Username').fill('   ');
    await expect(save).toBeDisabled();
    await account_.getByLabel('Username').fill('Ada Lovelace');
    await expect(page.getByText('Unsaved')).toBeVisible();
    await save.click();
    await expect(account_.getByRole('status')).toHaveText('Profile saved');
    await expect(page.getByRole('heading', { level: 1, name: 'Ada Lovelace' })).toBeVisible();
    await expect(page.getByText('Unsaved')).toHaveCount(0);
    const me = await callService<{ username: string }>(live, '/users/me', undefined, account.token);
    expect(me.username).toBe('Ada Lovelace');

    // A wrong current password is the service's message; the right one refreshes the token.
    const security = page.getByTestId('profile-security');
    await security.getByLabel('Current password').fill('not-the-password');
    await security.getByLabel('New password').fill('second-pass');
    await security.getByRole('button', { name: 'Update password' }).click();
    await expect(security.getByRole('alert')).toBeVisible();
    await security.getByLabel('Current password').fill(account.password);
    await security.getByLabel('New password').fill('second-pass');
    await security.getByRole('button', { name: 'Update password' }).click();
    await expect(security.getByRole('status')).toHaveText('Password updated');
    await expect(security.getByLabel('Current password')).toHaveValue('');
    const token = await page.evaluate(
      () => (JSON.parse(localStorage.getItem('norvale_auth') ?? '{}') as { token?: string }).token,
    );
    expect(token).toBeTruthy();
    expect(token).not.toBe(account.token);
    // The next request carries the new token: a reload loads the profile and stays signed in.
    const profileLoad = page.waitForRequest((request) => request.url().endsWith('/api/users/me'));
    await page.reload();
    expect((await profileLoad).headers()['authorization']).toBe(`Bearer ${token}`);
    await expect(page.getByRole('heading', { level: 1, name: 'Ada Lovelace' })).toBeVisible();
    await expect(page).toHaveURL(/\/app\/me$/);
  });

  test('binding a phone with the outbox code updates the page without a reload', async ({ page, live }) => {
    const account = await createAccount(live, 'profile-phone');
    await skipOnboarding(live, account);
    await seedSession(page, account);
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto('/app/me');
    const account_ = page.getByTestId('profile-account');
    await expect(account_.getByLabel('Phone')).toHaveValue('—');
    const phone = freshPhone();
    const phoneForm = page.getByTestId('profile-phone');
    await phoneForm.getByLabel('Phone').fill(phone);
    await phoneForm.getByRole('button', { name: 'Send code' }).click();
    await expect(phoneForm.getByRole('button', { name: /Resend in \d+s/ })).toBeDisabled();
    await phoneForm.getByLabel('6-digit code').fill(latestCode(live, phone));
    await phoneForm.getByRole('button', { name: 'Link phone' }).click();
    await expect(phoneForm.getByRole('status')).toHaveText('Phone linked');
    await expect(phoneForm).toContainText(`Phone：${phone}`);
    await expect(account_.getByLabel('Phone')).toHaveValue(phone);
  });

  test('saving another language switches the whole UI at once and keeps it', async ({ page, live }) => {
    const account = await createAccount(live, 'profile-lang');
    await skipOnboarding(live, account);
    await seedSession(page, account);
    await page.goto('/app/me');
    const account_ = page.getByTestId('profile-account');
    await expect(account_.getByLabel('Username')).toHaveValue(String(account.user.username ?? ''));
    await account_.getByRole('combobox', { name: 'Language' }).click();
    await page.getByRole('option', { name: '简体中文' }).click();
    await account_.getByRole('button', { name: 'Save profile' }).click();
    await expect(account_.getByRole('status')).toHaveText('资料已保存');
    await expect(page.getByRole('link', { name: '个人设置' }).first()).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('norvale_web_locale'))).toBe('zh-CN');
    await page.reload();
    await expect(page.getByRole('button', { name: '保存资料' })).toBeVisible();
  });

  test('an impersonation session shows neither the security panel nor the binding forms', async ({ page, live }) => {
    const account = await createAccount(live, 'profile-imp');
    await skipOnboarding(live, account);
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(impersonationPath(live, account.email));
    await expect(page.getByTestId('impersonation-banner')).toBeVisible();
    await page.getByRole('link', { name: 'Settings' }).first().click();
    await expect(page.getByTestId('profile-account')).toBeVisible();
    await expect(page.getByTestId('profile-desktop')).toBeVisible();
    await expect(page.getByTestId('profile-security')).toHaveCount(0);
    await expect(page.getByTestId('profile-phone')).toHaveCount(0);
    await expect(page.getByTestId('profile-email')).toHaveCount(0);
  });
});
