import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ConfirmProvider, useConfirm, type ConfirmFn } from './confirm';

function capture() {
  const box: { confirm?: ConfirmFn } = {};
  function Grab() {
    box.confirm = useConfirm();
    return null;
  }
  render(
    <ConfirmProvider>
      <Grab />
    </ConfirmProvider>,
  );
  return box.confirm!;
}

describe('ConfirmProvider / useConfirm', () => {
  afterEach(() => {
    document.body.style.overflow = '';
  });

  it('fails outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    function Bare() {
      useConfirm();
      return null;
    }
    expect(() => render(<Bare />)).toThrow('useConfirm must be used within ConfirmProvider');
  });

  it('answers true on confirm and false on cancel, with the default button texts', async () => {
    const user = userEvent.setup();
    const confirm = capture();
    let answer!: Promise<boolean>;
    act(() => {
      answer = confirm({ title: 'Delete monitor?', description: 'It cannot be undone.' });
    });
    const dialog = screen.getByRole('alertdialog', { name: 'Delete monitor?' });
    expect(dialog).toHaveAccessibleDescription('It cannot be undone.');
    expect(document.body.style.overflow).toBe('hidden');
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    await expect(answer).resolves.toBe(true);
    expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument();
    expect(document.body.style.overflow).toBe('');

    act(() => {
      answer = confirm({ title: 'Again?', confirmText: 'Log out', cancelText: 'Stay', danger: true });
    });
    expect(screen.getByRole('button', { name: 'Stay' })).toHaveFocus();
    await user.click(screen.getByRole('button', { name: 'Stay' }));
    await expect(answer).resolves.toBe(false);
  });

  it.each([
    ['Escape', (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
    ['the overlay', (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByTestId('confirm-overlay'))],
  ])('cancels on %s', async (_, act_) => {
    const user = userEvent.setup();
    const confirm = capture();
    let answer!: Promise<boolean>;
    act(() => {
      answer = confirm({ title: 'Leave?' });
    });
    await act_(user);
    await expect(answer).resolves.toBe(false);
    expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument();
  });

  it('cancels a pending request when a second one comes', async () => {
    const user = userEvent.setup();
    const confirm = capture();
    let first!: Promise<boolean>;
    let second!: Promise<boolean>;
    act(() => {
      first = confirm({ title: 'First?' });
    });
    act(() => {
      second = confirm({ title: 'Second?' });
    });
    await expect(first).resolves.toBe(false);
    expect(screen.getByRole('alertdialog', { name: 'Second?' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    await expect(second).resolves.toBe(true);
  });
});

describe('confirmation over a drawer', () => {
  it('Escape cancels only the dialog on top; the drawer keeps the scroll lock', async () => {
    const { Drawer } = await import('./Drawer');
    const user = userEvent.setup();
    const box: { confirm?: ConfirmFn } = {};
    function Grab() {
      box.confirm = useConfirm();
      return null;
    }
    const onClose = vi.fn();
    render(
      <ConfirmProvider>
        <Grab />
        <Drawer open onClose={onClose} title="Filters" />
      </ConfirmProvider>,
    );
    let answer!: Promise<boolean>;
    act(() => {
      answer = box.confirm!({ title: 'Discard?' });
    });
    await user.keyboard('{Escape}');
    await expect(answer).resolves.toBe(false);
    expect(onClose).not.toHaveBeenCalled();
    expect(document.body.style.overflow).toBe('hidden');
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
