import { fireEvent, render, screen } from '@testing-library/react';
import { Avatar, avatarInitial } from './Avatar';

describe('avatarInitial', () => {
  it.each([
    ['alice', 'A'],
    ['  bob', 'B'],
    ['Zed', 'Z'],
    ['éclair', 'é'],
    ['王小明', '王'],
    ['1st', '1'],
    ['𠀋x', '𠀋'],
    ['', '?'],
    ['   ', '?'],
    [null, '?'],
  ])('%j → %s', (name, initial) => {
    expect(avatarInitial(name)).toBe(initial);
  });
});

describe('Avatar', () => {
  it('shows the picture, falls back to the initial when it fails, and tries a new address again', () => {
    const { container, rerender } = render(<Avatar name="alice" src="/a.png" />);
    const img = container.querySelector('img')!;
    expect(img).toHaveAttribute('loading', 'lazy');
    fireEvent.error(img);
    expect(container.querySelector('img')).toBeNull();
    expect(screen.getByRole('img', { name: 'alice' })).toHaveTextContent('A');
    rerender(<Avatar name="alice" src="/b.png" />);
    expect(container.querySelector('img')).toHaveAttribute('src', '/b.png');
  });

  it('shows "?" and the unnamed-source label for an empty name', () => {
    render(<Avatar name="" src="" />);
    const avatar = screen.getByRole('img', { name: 'Source' });
    expect(avatar).toHaveAttribute('title', 'Source');
    expect(avatar).toHaveTextContent('?');
  });
});
