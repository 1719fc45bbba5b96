import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useNotificationUnreadStore } from '@/inbox';
import { sessionStore } from '@/session';
import { AppFrame } from './AppFrame';
import { paletteStore, workspaceLayoutStore } from '@/layout';

const unread = vi.hoisted(() => ({ count: 120 }));
vi.mock('@/api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/api')>();
  return {
    ...actual,
    serviceClient: {
      get: async (path: string) => {
        if (path === '/notifications/unread-count') return { count: unread.count };
        throw new actual.ApiError(`no route GET ${path}`, 404);
      },
    },
  };
});

function Where() {
  return <p data-testid="where">{useLocation().pathname}</p>;
}

function renderFrame(path = '/app/home') {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/app" element={<AppFrame />}>
          <Route path="*" element={<Where />} />
        </Route>
        <Route path="/login" element={<Where />} />
      </Routes>
    </MemoryRouter>,
  );
}

const user = { id: 'u1', email: 'ann@example.org', username: 'Ann', timeZone: 'Asia/Shanghai', locale: 'en' };

beforeEach(() => {
  sessionStore.getState().setSession('tok', user);
  workspaceLayoutStore.getState().setNavCollapsed(false);
});

afterEach(() => {
  sessionStore.getState().clear();
  paletteStore.getState().closePalette();
});

describe('AppFrame on a wide viewport', () => {
  it('shows the service\'s unread count on the Alerts item, "99+" above 99 and nothing at 0, and clears it on sign-out', async () => {
    unread.count = 120;
    act(() => useNotificationUnreadStore.getState().reset());
    renderFrame();
    const rail = within(screen.getByTestId('nav-rail'));
    expect(await rail.findByTestId('unread-badge')).toHaveTextContent('99+');
    act(() => useNotificationUnreadStore.setState({ count: 7 }));
    expect(rail.getByTestId('unread-badge')).toHaveTextContent('7');
    act(() => useNotificationUnreadStore.setState({ count: 0 }));
    expect(rail.queryByTestId('unread-badge')).toBeNull();
    act(() => useNotificationUnreadStore.setState({ count: 3 }));
    act(() => sessionStore.getState().clear());
    expect(useNotificationUnreadStore.getState().count).toBe(0);
  });

  it('signs out only after the confirmation', async () => {
    renderFrame();
    fireEvent.click(screen.getByRole('button', { name: 'Log out' }));
    expect(await screen.findByRole('alertdialog')).toHaveTextContent('Log out?');
    await act(async () => {
      fireEvent.click(within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Cancel' }));
    });
    expect(screen.getByTestId('where')).toHaveTextContent('/app/home');
    expect(sessionStore.getState().token).toBe('tok');

    fireEvent.click(screen.getByRole('button', { name: 'Log out' }));
    await act(async () => {
      fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Log out' }));
    });
    expect(sessionStore.getState().token).toBeNull();
    expect(screen.getByTestId('where')).toHaveTextContent('/login');
  });

  it('collapses the rail to icons and keeps the choice', () => {
    renderFrame();
    fireEvent.click(screen.getByRole('button', { name: 'Collapse' }));
    expect(screen.getByTestId('nav-rail')).toHaveAttribute('data-collapsed', 'true');
    expect(JSON.parse(localStorage.getItem('norvale.workspace.layout.v2')!)).toMatchObject({ navCollapsed: true });
    expect(screen.getByRole('link', { name: 'Topics' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Expand navigation' }));
    expect(screen.getByTestId('nav-rail')).toHaveAttribute('data-collapsed', 'false');
  });

  it('opens the palette with Ctrl+K and runs a command with the arrow keys and Enter', () => {
    renderFrame();
    fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    const search = screen.getByRole('combobox', { name: 'Command palette' });
    expect(search).toHaveFocus();
    expect(screen.queryByText('Ctrl+K')).toBeNull();
    fireEvent.change(search, { target: { value: 'a' } });
    const options = screen.getAllByRole('option');
    expect(options.map((o) => o.textContent)).toContain('AlertsG N');
    // g typed into the search field is text, not the start of a sequence.
    fireEvent.keyDown(search, { key: 'g' });
    fireEvent.keyDown(search, { key: 'm' });
    fireEvent.change(search, { target: { value: 'community' } });
    fireEvent.keyDown(search, { key: 'ArrowDown' });
    fireEvent.keyDown(search, { key: 'Enter' });
    expect(screen.queryByRole('combobox')).toBeNull();
    expect(screen.getByTestId('where')).toHaveTextContent('/app/community');
  });

  it('shows the impersonation banner only for a flagged session with an e-mail, and ends it', () => {
    sessionStore.getState().setSession('tok', user, true);
    renderFrame();
    const banner = screen.getByTestId('impersonation-banner');
    expect(banner).toHaveTextContent('Viewing as ann@example.org');
    fireEvent.click(within(banner).getByRole('button', { name: 'End session' }));
    expect(sessionStore.getState().token).toBeNull();
    expect(screen.getByTestId('where')).toHaveTextContent('/login');
  });
});
