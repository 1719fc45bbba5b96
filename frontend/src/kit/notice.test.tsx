import { act, render, screen } from '@testing-library/react';
import { Switch } from './Switch';
import { Button } from './Button';
import { noticeStore } from './noticeStore';
import { TransientNotice } from './TransientNotice';

describe('transient notice', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    act(() => noticeStore.getState().hide());
    vi.useRealTimers();
  });

  it('shows only the second of two quick notices, for its full duration', () => {
    render(<TransientNotice />);
    act(() => noticeStore.getState().success('Saved'));
    act(() => vi.advanceTimersByTime(2000));
    act(() => noticeStore.getState().info('Copied'));
    expect(screen.getByRole('status')).toHaveTextContent('Copied');
    expect(screen.queryByText('Saved')).not.toBeInTheDocument();
    act(() => vi.advanceTimersByTime(2799));
    expect(screen.getByRole('status')).toHaveTextContent('Copied');
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });

  it('announces errors as an alert and honours a given duration and hide', () => {
    render(<TransientNotice />);
    act(() => noticeStore.getState().error('Network down', 500));
    expect(screen.getByRole('alert')).toHaveTextContent('Network down');
    act(() => vi.advanceTimersByTime(500));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    act(() => noticeStore.getState().show('Careful', 'warning'));
    expect(screen.getByRole('status')).toHaveAttribute('data-notice-type', 'warning');
    act(() => noticeStore.getState().hide());
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });
});

describe('Switch and Button', () => {
  it('switch reports its state and asks for the opposite value, not when disabled', () => {
    const onChange = vi.fn();
    const { rerender } = render(<Switch aria-label="Push" checked onChange={onChange} />);
    const control = screen.getByRole('switch', { name: 'Push' });
    expect(control).toHaveAttribute('aria-checked', 'true');
    act(() => control.click());
    expect(onChange).toHaveBeenLastCalledWith(false);
    rerender(<Switch aria-label="Push" checked={false} onChange={onChange} disabled />);
    act(() => control.click());
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('buttons do not submit forms unless asked to', () => {
    const onSubmit = vi.fn((event: Event) => event.preventDefault());
    render(
      <form onSubmit={(e) => onSubmit(e.nativeEvent)}>
        <Button>plain</Button>
        <Button type="submit" variant="primary">
          send
        </Button>
      </form>,
    );
    act(() => screen.getByRole('button', { name: 'plain' }).click());
    expect(onSubmit).not.toHaveBeenCalled();
    act(() => screen.getByRole('button', { name: 'send' }).click());
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });
});
