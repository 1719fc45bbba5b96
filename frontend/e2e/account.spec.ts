import {
  createAccount,
  expect,
  freshEmail,
  impersonationPath,
  latestCode,
  callService,
  skipOnboarding,
  test,
} from './accountLive';

test.describe('signing in', () => {
  test('the sign-in, registration, reset and legal pages pass the accessibility check', async ({
    page,
    live,
    checkA11y,
    shot,
  }) => {
    void live;
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto('/login');
    await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
    await expect(page.getByTestId('hero-title')).toHaveText('Most of it has\nnothing to do with you');
    await checkA11y();
    await shot('account-sign-in');

    // Keyboard alone: the fields, the reset link and the button follow one another.
    await page.getByLabel('Email').focus();
    await page.keyboard.press('Tab');
    await expect(page.getByLabel('Password')).toBeFocused();
    await page.keyboard.press('Tab');
    await expect(page.getByRole('link', { name: 'Forgot password?' })).toBeFocused();
    await page.keyboard.press('Tab');
    await expect(page.getByRole('button', { name: 'Sign in', exact: true })).toBeFocused();

    await page.getByRole('button', { name: 'Email code' }).click();
    await checkA11y();

    for (const path of ['/register', '/forgot-password', '/legal/terms', '/legal/privacy']) {
      await page.goto(path);
      await expect(page.getByRole('heading', { level: 1 })).toBeVisible();
      await checkA11y();
      await shot(`account${path.replaceAll('/', '-')}`);
    }
    await expect(page.getByRole('link', { name: 'View full Privacy Policy' })).toHaveAttribute(
      'href',
      /\/legal\/privacy\.en\.html$/,
    );

    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto('/login');
    await expect(page.getByTestId('hero-title')).toBeHidden();
    await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
    await shot('account-sign-in-narrow');
  });

  test('a new user registers with the code from the outbox, arrives in the frame and signs out', async ({
    page,
    live,
  }) => {
    const email = freshEmail('register');
    await page.goto('/register');
    // Keyboard alone, from the e-mail field on.
    await page.getByLabel('Email').focus();
    await page.keyboard.type(email);
    await page.keyboard.press('Tab');
    await expect(page.getByRole('button', { name: 'Send code' })).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.getByText('Code sent to your email, valid for 15 minutes (check spam).')).toBeVisible();
    await expect(page.getByRole('button', { name: /^Resend in \d+s$/ })).toBeDisabled();

    await page.getByLabel('6-digit code').focus();
    await page.keyboard.type(latestCode(live, email));
    await page.keyboard.press('Tab');
    await page.keyboard.type('secret-one');
    await page.keyboard.press('Tab');
    await page.keyboard.type('secret-one');
    await page.keyboard.press('Enter');
    await expect(page.getByRole('alert')).toHaveText('Please read and accept the Terms of Service and Privacy Policy');
    await page.getByRole('checkbox').focus();
    await page.keyboard.press('Space');
    await page.keyboard.press('Enter');

    await expect(page.getByRole('navigation', { name: 'Primary navigation' })).toBeVisible();
    await expect(page).toHaveURL(/\/app\//);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('norvale_auth') ?? 'null'));
    expect(stored).toMatchObject({ user: { email } });

    // Sign-out asks first; cancelling keeps the session.
    await page.getByRole('button', { name: 'Log out' }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Log out?' });
    await expect(dialog).toContainText('You will need to sign in again to continue.');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(dialog).toBeHidden();
    await expect(page).toHaveURL(/\/app\//);
    await page.getByRole('button', { name: 'Log out' }).click();
    await dialog.getByRole('button', { name: 'Log out' }).click();
    await expect(page).toHaveURL(/\/login$/);
    expect(await page.evaluate(() => localStorage.getItem('norvale_auth'))).toBeNull();
  });

  test('the guard sends a signed-out visit to sign-in, and a password sign-in returns there', async ({
    page,
    live,
  }) => {
    const account = await createAccount(live, 'password');
    await skipOnboarding(live, account);
    await page.goto('/app/community');
    await expect(page).toHaveURL(/\/login$/);
    await page.getByLabel('Email').fill(account.email);
    await page.getByLabel('Password').fill('wrong-password');
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.getByRole('alert')).toContainText('Incorrect e-mail or password');

    await page.getByLabel('Password').fill(account.password);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page).toHaveURL(/\/app\/community$/);
    await expect(page.getByRole('heading', { name: 'Community' })).toBeVisible();
    await expect(page.getByText('Community contacts are not available yet.')).toBeVisible();
  });

  test('an e-mail code signs in; a refused request (429) still starts the count-down', async ({ page, live }) => {
    const account = await createAccount(live, 'otp');
    // A code requested a moment ago makes the screen's own request too early for the service.
    await callService(live, '/auth/login/send-code', { email: account.email });
    const first = latestCode(live, account.email);

    await page.goto('/login');
    await page.getByRole('button', { name: 'Email code' }).click();
    await page.getByLabel('Email').fill(account.email);
    await page.getByRole('button', { name: 'Send code' }).click();
    await expect(page.getByRole('alert')).toBeVisible();
    const refused = await page.getByRole('alert').textContent();
    expect(refused).not.toBe('Failed to send code');
    await expect(page.getByRole('button', { name: /^Resend in \d+s$/ })).toBeDisabled();
    await expect(page.getByText('Code sent to your email')).toBeHidden();

    const signIn = page.getByRole('button', { name: 'Sign in', exact: true });
    await page.getByLabel('6-digit code').fill(first.slice(0, 5));
    await expect(signIn).toBeDisabled();
    await page.getByLabel('6-digit code').fill(first);
    await signIn.click();
    await expect(page.getByRole('navigation', { name: 'Primary navigation' })).toBeVisible();
  });

  test.describe('on a mainland device', () => {
    test.use({ timezoneId: 'Asia/Shanghai' });

    test('a text-message code signs in a new number', async ({ page, live, checkA11y, shot }) => {
      await page.goto('/login');
      await expect(page.getByText('Sign in with a mobile code. New numbers create an account.')).toBeVisible();
      const nav = page.getByRole('navigation', { name: 'Sign-in method' });
      await expect(nav.getByRole('button')).toHaveText(['Sign in with email']);
      await checkA11y();

      const phone = `139${String(process.pid % 10_000).padStart(4, '0')}${String(Date.now() % 10_000).padStart(4, '0')}`;
      const number = page.getByLabel('Phone');
      await number.fill(`+86 ${phone.slice(0, 3)}-${phone.slice(3, 7)}-${phone.slice(7)}`);
      await expect(number).toHaveValue(phone);
      await page.getByRole('button', { name: 'Send code' }).click();
      await expect(page.getByText('Code sent. Valid for 5 minutes.', { exact: false })).toBeVisible();
      await shot('account-sign-in-phone');
      await page.getByLabel('6-digit code').fill(latestCode(live, phone));
      await page.getByRole('button', { name: 'Sign in', exact: true }).click();
      await expect(page.getByRole('navigation', { name: 'Primary navigation' })).toBeVisible();
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('norvale_auth') ?? 'null'));
      expect(stored).toMatchObject({ user: { phone } });
    });
  });

  test('a password reset with the e-mailed code lets the user sign in with the new password', async ({
    page,
    live,
  }) => {
    const account = await createAccount(live, 'reset');
    await page.goto('/login');
    await page.getByRole('link', { name: 'Forgot password?' }).click();
    await expect(page).toHaveURL(/\/forgot-password$/);
    await page.getByLabel('Email').fill(account.email);
    await page.getByLabel('Email').press('Enter');
    await expect(page.getByRole('status')).toHaveText(
      'If this email is registered, we sent a code — check your inbox (and spam).',
    );
    await page.getByLabel('6-digit code').fill(latestCode(live, account.email));
    await page.getByLabel('New password (min. 6 characters)').fill('second-pass');
    await page.getByRole('button', { name: 'Reset password' }).click();
    await expect(page.getByRole('status')).toHaveText('Password reset. Sign in with your new password.');
    await expect(page).toHaveURL(/\/forgot-password$/);

    await page.getByRole('link', { name: 'Back to sign in' }).click();
    await page.getByLabel('Email').fill(account.email);
    await page.getByLabel('Password').fill(account.password);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.getByRole('alert')).toBeVisible();
    await page.getByLabel('Password').fill('second-pass');
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.getByRole('navigation', { name: 'Primary navigation' })).toBeVisible();
  });

  test('an impersonation link opens a marked session whose banner ends it', async ({ page, live, checkA11y }) => {
    const account = await createAccount(live, 'impersonated');
    await page.goto(impersonationPath(live, account.email));
    const banner = page.getByTestId('impersonation-banner');
    await expect(banner).toContainText(`Viewing as ${account.email}`);
    // The landing screen is another area's; check the banner on a screen of this one.
    await page.getByRole('link', { name: 'Community' }).click();
    await expect(page.getByRole('heading', { level: 1, name: 'Community' })).toBeVisible();
    await expect(banner).toBeVisible();
    await checkA11y();
    await banner.getByRole('button', { name: 'End session' }).click();
    await expect(page).toHaveURL(/\/login$/);
    expect(await page.evaluate(() => localStorage.getItem('norvale_auth'))).toBeNull();
  });
});
