import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, serviceClient } from '@/api';
import { GuestQueryProvider, QueryProvider, loadGuestRuntime } from '@/query';
import { GoogleSignIn } from './GoogleSignIn';
import { EmailBindForm } from './ProfileBindForms';
import { GOOGLE_SCRIPT_URL } from './googleIdentity';
import { RegisterScreen } from './RegisterScreen';
import { SignInScreen } from './SignInScreen';

vi.mock('@/api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/api')>();
  return { ...actual, serviceClient: { get: vi.fn(), post: vi.fn(), put: vi.fn(), patch: vi.fn(), delete: vi.fn() } };
});

const device = vi.hoisted(() => ({ zone: 'Europe/Paris' }));
vi.mock('./mainland', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./mainland')>();
  return { ...actual, isMainlandDevice: () => actual.isMainlandDevice(device.zone) };
});

const post = vi.mocked(serviceClient.post);

function renderAt(element: React.ReactElement) {
  return render(<MemoryRouter>{element}</MemoryRouter>);
}

function modeNav() {
  return within(screen.getByRole('navigation', { name: 'Sign-in method' }));
}

// The query library is here, as after the first action on a real page: a
// submission is sent at once rather than after the library's import.
beforeAll(() => loadGuestRuntime());

beforeEach(() => {
  post.mockReset();
  device.zone = 'Europe/Paris';
});

afterEach(() => {
  vi.useRealTimers();
});

describe('SignInScreen', () => {
  it('opens in password mode away from the mainland, offering the other two modes and registration', () => {
    renderAt(<SignInScreen />);
    expect(screen.getByLabelText(/^Password/)).toHaveAttribute('type', 'password');
    expect(
      modeNav()
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Email code', 'Sign in with phone']);
    expect(modeNav().getByRole('link', { name: 'Register with email' })).toHaveAttribute('href', '/register');
    expect(screen.getByText('Welcome back')).toBeInTheDocument();
  });

  it('opens in phone mode in Urumqi, normalizes the number and enables sending only for a valid one', () => {
    device.zone = 'Asia/Urumqi';
    renderAt(<SignInScreen />);
    expect(
      modeNav()
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Sign in with email']);
    const number = screen.getByPlaceholderText('11-digit mobile number');
    const send = screen.getByRole('button', { name: 'Send code' });
    fireEvent.change(number, { target: { value: '+86 138-0013-8000' } });
    expect(number).toHaveValue('13800138000');
    expect(send).toBeEnabled();
    fireEvent.change(number, { target: { value: '0086 12800138000' } });
    expect(number).toHaveValue('12800138000');
    expect(send).toBeDisabled();
  });

  it('needs six digits for an e-mail code but four for a text-message code', () => {
    renderAt(<SignInScreen />);
    fireEvent.click(modeNav().getByRole('button', { name: 'Email code' }));
    const submit = screen.getByRole('button', { name: 'Sign in' });
    const code = screen.getByPlaceholderText('000000');
    fireEvent.change(code, { target: { value: '12345' } });
    expect(submit).toBeDisabled();
    fireEvent.change(code, { target: { value: '1234567' } });
    expect(code).toHaveValue('123456');
    expect(submit).toBeEnabled();

    fireEvent.click(modeNav().getByRole('button', { name: 'Sign in with phone' }));
    // Switching modes empties the code fields.
    expect(screen.getByPlaceholderText('000000')).toHaveValue('');
    fireEvent.change(screen.getByPlaceholderText('000000'), { target: { value: '1234' } });
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeEnabled();
  });

  it('starts the count-down after a 429 and shows the service message; switching mode resets it', async () => {
    vi.useFakeTimers();
    post.mockRejectedValueOnce(new ApiError('Too many code requests, wait 42 s', 429));
    renderAt(<SignInScreen />);
    fireEvent.click(modeNav().getByRole('button', { name: 'Email code' }));
    fireEvent.change(screen.getByPlaceholderText('Enter your email address'), { target: { value: 'ann@example.org' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Send code' }));
    });
    expect(post).toHaveBeenCalledWith('/auth/login/send-code', { email: 'ann@example.org' });
    expect(screen.getByRole('alert')).toHaveTextContent('Too many code requests, wait 42 s');
    expect(screen.getByRole('button', { name: 'Resend in 60s' })).toBeDisabled();
    await act(async () => {
      vi.advanceTimersByTime(1000);
    });
    expect(screen.getByRole('button', { name: 'Resend in 59s' })).toBeDisabled();

    fireEvent.click(modeNav().getByRole('button', { name: 'Sign in with phone' }));
    fireEvent.click(modeNav().getByRole('button', { name: 'Email code' }));
    expect(screen.getByRole('button', { name: 'Send code' })).toBeEnabled();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a refused phone sign-in shows the fallback text when the failure has no message', async () => {
    device.zone = 'Asia/Shanghai';
    post.mockRejectedValueOnce(new ApiError('', 400));
    renderAt(<SignInScreen />);
    fireEvent.change(screen.getByPlaceholderText('11-digit mobile number'), { target: { value: '13800138000' } });
    fireEvent.change(screen.getByPlaceholderText('000000'), { target: { value: '1234' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    });
    expect(post).toHaveBeenCalledWith('/auth/phone/login', { phone: '13800138000', code: '1234' });
    expect(screen.getByRole('alert')).toHaveTextContent('Sign in failed');
  });
});

describe('RegisterScreen', () => {
  function fill() {
    fireEvent.change(screen.getByPlaceholderText('Enter your email address'), { target: { value: 'new@example.org' } });
    fireEvent.change(screen.getByPlaceholderText('At least 6 characters'), { target: { value: 'secret1' } });
    fireEvent.change(screen.getByPlaceholderText('Enter again'), { target: { value: 'secret1' } });
  }
  const submit = () => fireEvent.click(screen.getByRole('button', { name: 'Sign up & sign in' }));

  it('asks for the terms first, then for a code, before any request', () => {
    renderAt(<RegisterScreen />);
    fill();
    submit();
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Please read and accept the Terms of Service and Privacy Policy',
    );
    fireEvent.click(screen.getByRole('checkbox'));
    submit();
    expect(screen.getByRole('alert')).toHaveTextContent('Please request an email verification code first');
    expect(post).not.toHaveBeenCalled();
  });

  it('shows the already-registered box on 409, which typing hides', async () => {
    post.mockRejectedValueOnce(new ApiError('This e-mail is already registered', 409));
    renderAt(<RegisterScreen />);
    fill();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Send code' }));
    });
    expect(screen.getByText('This email is already registered.')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Sign in' })).toHaveAttribute('href', '/login');
    // A 409 is not a refused request: no count-down.
    expect(screen.getByRole('button', { name: 'Send code' })).toBeEnabled();
    fireEvent.change(screen.getByPlaceholderText('Enter your email address'), {
      target: { value: 'other@example.org' },
    });
    expect(screen.queryByText('This email is already registered.')).toBeNull();
  });

  it('suggests phone sign-in on a mainland device only', () => {
    device.zone = 'PRC';
    const { unmount } = renderAt(<RegisterScreen />);
    expect(screen.getByRole('link', { name: /Prefer phone\?/ })).toHaveAttribute('href', '/login');
    unmount();
    device.zone = 'UTC';
    renderAt(<RegisterScreen />);
    expect(screen.queryByRole('link', { name: /Prefer phone\?/ })).toBeNull();
  });
});

describe('the Google block', () => {
  afterEach(() => {
    document.querySelectorAll(`script[src="${GOOGLE_SCRIPT_URL}"]`).forEach((script) => script.remove());
  });

  it('shows googleUnavailable after 10 s without the script, and the next click tries again', async () => {
    vi.useFakeTimers();
    renderAt(
      <GuestQueryProvider>
        <GoogleSignIn clientId="1-x.apps.googleusercontent.com" onSignedIn={async () => {}} />
      </GuestQueryProvider>,
    );
    const button = screen.getByRole('button', { name: /Continue with Google/ });
    fireEvent.click(button);
    expect(screen.getByRole('button', { name: /Loading/ })).toBeDisabled();
    expect(document.querySelectorAll(`script[src="${GOOGLE_SCRIPT_URL}"]`)).toHaveLength(1);
    await act(async () => {
      vi.advanceTimersByTime(9_999);
    });
    expect(screen.queryByRole('alert')).toBeNull();
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(screen.getByRole('alert')).toHaveTextContent('Cannot reach Google services');
    expect(document.querySelectorAll(`script[src="${GOOGLE_SCRIPT_URL}"]`)).toHaveLength(0);

    fireEvent.click(screen.getByRole('button', { name: /Continue with Google/ }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(document.querySelectorAll(`script[src="${GOOGLE_SCRIPT_URL}"]`)).toHaveLength(1);
  });

  it('signs in with the credential that Google hands back', async () => {
    let callback: ((response: { credential?: string }) => void) | undefined;
    const renderButton = vi.fn((parent: HTMLElement) => {
      const fake = document.createElement('div');
      fake.setAttribute('role', 'button');
      fake.addEventListener('click', () => callback?.({ credential: 'id-token' }));
      parent.appendChild(fake);
    });
    (window as unknown as { google: unknown }).google = {
      accounts: {
        id: {
          initialize: (options: { callback: typeof callback }) => (callback = options.callback),
          renderButton,
        },
      },
    };
    post.mockResolvedValueOnce({ access_token: 't', user: { id: 'u' } });
    const onSignedIn = vi.fn(async () => {});
    renderAt(
      <GuestQueryProvider>
        <GoogleSignIn clientId="1-x.apps.googleusercontent.com" onSignedIn={onSignedIn} />
      </GuestQueryProvider>,
    );
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /Continue with Google/ }));
    });
    expect(post).toHaveBeenCalledWith('/auth/google', { idToken: 'id-token' });
    expect(onSignedIn).toHaveBeenCalledWith({ access_token: 't', user: { id: 'u' } });
    expect(renderButton).toHaveBeenCalledWith(expect.any(HTMLElement), {
      type: 'standard',
      theme: 'filled_black',
      size: 'large',
      width: 280,
    });
    delete (window as unknown as { google?: unknown }).google;
  });
});

describe('a code request still under way when the mode changes', () => {
  it('neither marks the new mode as sent nor starts its count-down', async () => {
    let answer: (value: unknown) => void = () => {};
    post.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    renderAt(<SignInScreen />);
    fireEvent.click(modeNav().getByRole('button', { name: 'Email code' }));
    fireEvent.change(screen.getByPlaceholderText('Enter your email address'), { target: { value: 'ann@example.org' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send code' }));
    fireEvent.click(modeNav().getByRole('button', { name: 'Sign in with phone' }));
    fireEvent.click(modeNav().getByRole('button', { name: 'Email code' }));
    await act(async () => answer({ sent: true }));
    expect(screen.getByRole('button', { name: 'Send code' })).toBeEnabled();
    expect(screen.queryByText(/Code sent to your email/)).toBeNull();
  });
});

describe('a code request or a binding that fails', () => {
  const sendFailures = [
    { name: 'with its message', failure: new ApiError('Mail service is down', 503), text: 'Mail service is down' },
    { name: 'without one', failure: new ApiError('', 500), text: 'Failed to send code' },
  ];

  it.each(sendFailures)('shows the service message $name on the registration screen', async ({ failure, text }) => {
    post.mockRejectedValueOnce(failure);
    renderAt(<RegisterScreen />);
    fireEvent.change(screen.getByPlaceholderText('Enter your email address'), { target: { value: 'new@example.org' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Send code' }));
    });
    expect(post).toHaveBeenCalledWith('/auth/register/send-code', { email: 'new@example.org' });
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    // Only a refusal as too frequent holds the next request back.
    expect(screen.getByRole('button', { name: 'Send code' })).toBeEnabled();
  });

  it.each(sendFailures)('shows the service message $name in the e-mail binding form', async ({ failure, text }) => {
    post.mockRejectedValueOnce(failure);
    render(<EmailBindForm email="" onBound={vi.fn()} />, { wrapper: QueryProvider });
    fireEvent.change(screen.getByPlaceholderText('Enter your email address'), {
      target: { value: ' ann@example.org ' },
    });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Send code' }));
    });
    expect(post).toHaveBeenCalledWith('/auth/email/bind/send-code', { email: 'ann@example.org' });
    expect(screen.getByRole('alert')).toHaveTextContent(text);
  });

  it('keeps the typed address and shows the fallback when the binding itself is refused without a message', async () => {
    post.mockResolvedValueOnce({ sent: true }).mockRejectedValueOnce(new ApiError('', 400));
    const onBound = vi.fn();
    render(<EmailBindForm email="" onBound={onBound} />, { wrapper: QueryProvider });
    fireEvent.change(screen.getByPlaceholderText('Enter your email address'), { target: { value: 'ann@example.org' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Send code' }));
    });
    expect(screen.getByRole('button', { name: 'Resend in 60s' })).toBeDisabled();
    fireEvent.change(screen.getByPlaceholderText('000000'), { target: { value: '123456' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Link email' }));
    });
    expect(post).toHaveBeenLastCalledWith('/auth/email/bind', { email: 'ann@example.org', code: '123456' });
    expect(screen.getByRole('alert')).toHaveTextContent('Sign in failed');
    expect(screen.getByPlaceholderText('Enter your email address')).toHaveValue('ann@example.org');
    expect(onBound).not.toHaveBeenCalled();
  });
});
