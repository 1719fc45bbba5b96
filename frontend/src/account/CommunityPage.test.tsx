import { render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it } from 'vitest';
import { configStore } from '@/api';
import { setLanguage } from '@/i18n';
import { CommunityPage } from './CommunityPage';
import { TermsPage } from './LegalPages';

function withCommunity(community: unknown) {
  configStore.setState({ config: { community } as never, loaded: true });
}

afterEach(async () => {
  configStore.setState({ config: null, loaded: false });
  await setLanguage('en');
});

describe('CommunityPage', () => {
  it('shows one WhatsApp card with only the chat button for a channel with only an action address', () => {
    withCommunity({ enabled: true, channels: [{ id: 'whatsapp', actionUrl: 'https://wa.me/123', label: 'Ours' }] });
    render(<CommunityPage />);
    const cards = screen.getAllByRole('listitem');
    expect(cards).toHaveLength(1);
    const card = within(cards[0]!);
    expect(card.getByRole('heading')).toHaveTextContent('WhatsApp');
    expect(card.getAllByRole('link')).toHaveLength(1);
    const chat = card.getByRole('link', { name: 'Open chat' });
    expect(chat).toHaveAttribute('href', 'https://wa.me/123');
    expect(chat).toHaveAttribute('target', '_blank');
    expect(chat).toHaveAttribute('rel', expect.stringContaining('noopener'));
    expect(screen.queryByText('Ours')).toBeNull();
  });

  it('shows the QR picture with its title as alternative text, and the empty text without channels', () => {
    withCommunity({ enabled: true, channels: [{ id: 'wechat', qrImageUrl: 'https://qr.example/w.png' }] });
    const { unmount } = render(<CommunityPage />);
    expect(screen.getByRole('img', { name: 'WeChat' })).toHaveAttribute('src', 'https://qr.example/w.png');
    expect(screen.getByRole('link', { name: 'Open QR image' })).toHaveAttribute('href', 'https://qr.example/w.png');
    unmount();
    configStore.setState({ config: null, loaded: true });
    render(<CommunityPage />);
    expect(screen.getByText('Community contacts are not available yet.')).toBeInTheDocument();
  });
});

/** The page's link to the full text (the other one leads back). */
const fullTextLink = () => screen.getAllByRole('link').find((link) => link.getAttribute('target') === '_blank')!;

describe('TermsPage', () => {
  it('links to the English full text in Japanese and to the Chinese one in Chinese', async () => {
    await setLanguage('ja');
    const { unmount } = render(
      <MemoryRouter>
        <TermsPage />
      </MemoryRouter>,
    );
    expect(fullTextLink()).toHaveAttribute('href', expect.stringMatching(/\/legal\/terms\.en\.html$/));
    expect(fullTextLink()).toHaveAttribute('rel', 'noopener noreferrer');
    // Opened directly and signed out, back leads to the sign-in screen.
    expect(screen.getByRole('link', { name: /戻る/ })).toHaveAttribute('href', '/login');
    unmount();
    await setLanguage('zh-CN');
    render(
      <MemoryRouter>
        <TermsPage />
      </MemoryRouter>,
    );
    expect(fullTextLink()).toHaveAttribute('href', expect.stringMatching(/\/legal\/terms\.html$/));
    expect(screen.getByRole('heading')).toHaveTextContent('用户协议（服务条款）');
  });
});
