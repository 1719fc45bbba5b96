import { act, fireEvent, render, screen } from '@testing-library/react';
import { Component, useState, type ComponentType, type ReactElement, type ReactNode } from 'react';
import { lazyScreen, SCREEN_LOADING_DELAY_MS, SCREEN_LOADING_MIN_MS } from './lazyScreen';

/** A load the test settles by hand, counting how often it was started. */
function manualLoad() {
  const calls: { resolve: (screen: ComponentType) => void; reject: (error: Error) => void }[] = [];
  const load = () =>
    new Promise<ComponentType>((resolve, reject) => {
      calls.push({ resolve, reject });
    });
  return { load, calls };
}

function Counter() {
  const [count, setCount] = useState(0);
  return <button onClick={() => setCount(count + 1)}>Clicked {count}</button>;
}

const flush = () => act(async () => {});
// A suspending first render must happen in an awaited act.
async function show(element: ReactElement) {
  let view!: ReturnType<typeof render>;
  await act(async () => {
    view = render(element);
  });
  return view;
}
const click = (name: string) =>
  act(async () => {
    fireEvent.click(screen.getByRole('button', { name }));
  });
const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

describe('lazyScreen', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('shows nothing while a fast load arrives, then the screen', async () => {
    const { load, calls } = manualLoad();
    const Screen = lazyScreen(load, 'Fast');
    await show(<Screen />);
    await advance(SCREEN_LOADING_DELAY_MS - 50);
    expect(screen.queryByText('Loading…')).toBeNull();
    calls[0]!.resolve(Counter);
    await flush();
    expect(screen.getByRole('button', { name: 'Clicked 0' })).toBeInTheDocument();
    await advance(SCREEN_LOADING_DELAY_MS);
    expect(screen.queryByText('Loading…')).toBeNull();
  });

  it('shows the loading state after the delay and keeps it its minimum time', async () => {
    const { load, calls } = manualLoad();
    const Screen = lazyScreen(load, 'Slow');
    await show(<Screen />);
    await advance(SCREEN_LOADING_DELAY_MS);
    expect(screen.getByRole('status')).toHaveTextContent('Loading…');

    calls[0]!.resolve(Counter);
    await advance(SCREEN_LOADING_MIN_MS - 100);
    expect(screen.getByRole('status')).toHaveTextContent('Loading…');
    expect(screen.queryByRole('button')).toBeNull();
    await advance(100);
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByRole('button', { name: 'Clicked 0' })).toBeInTheDocument();
  });

  it('keeps the screen and its state when the parent renders again after the load', async () => {
    const { load, calls } = manualLoad();
    const Screen = lazyScreen(load, 'Stateful');
    const view = await show(<Screen key="one" />);
    calls[0]!.resolve(Counter);
    await flush();
    fireEvent.click(screen.getByRole('button', { name: 'Clicked 0' }));
    view.rerender(<Screen key="one" />);
    expect(screen.getByRole('button', { name: 'Clicked 1' })).toBeInTheDocument();
    // A second mount renders at once, without loading again.
    view.rerender(<Screen key="two" />);
    expect(screen.getByRole('button', { name: 'Clicked 0' })).toBeInTheDocument();
    expect(calls).toHaveLength(1);
  });

  it('shows an error with a retry that loads again, and reloads the document when the retry fails too', async () => {
    const reload = vi.fn();
    const { load, calls } = manualLoad();
    const Screen = lazyScreen(load, 'Broken', { reload });
    await show(<Screen />);
    calls[0]!.reject(new Error('Failed to fetch dynamically imported module'));
    await flush();
    const alert = screen.getByRole('alert');
    expect(alert).toHaveTextContent('This screen could not be loaded');

    await click('Retry');
    expect(calls).toHaveLength(2);
    expect(screen.queryByRole('alert')).toBeNull();
    calls[1]!.reject(new Error('Failed to fetch dynamically imported module'));
    await flush();
    expect(reload).not.toHaveBeenCalled();

    await click('Retry');
    expect(reload).toHaveBeenCalledTimes(1);
    expect(calls).toHaveLength(2);
  });

  it('recovers on retry after a failed first load', async () => {
    const { load, calls } = manualLoad();
    const Screen = lazyScreen(load, 'Flaky', { reload: vi.fn() });
    await show(<Screen />);
    calls[0]!.reject(new Error('network down'));
    await flush();
    await click('Retry');
    calls[1]!.resolve(Counter);
    await flush();
    expect(screen.getByRole('button', { name: 'Clicked 0' })).toBeInTheDocument();
  });

  it('leaves an error of the loaded screen to the boundaries above it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    function Faulty(): never {
      throw new Error('screen bug');
    }
    class Outer extends Component<{ children: ReactNode }, { error: string | null }> {
      state = { error: null };
      static getDerivedStateFromError(error: Error) {
        return { error: error.message };
      }
      render() {
        return this.state.error ? <p>outer caught {this.state.error}</p> : this.props.children;
      }
    }
    const Screen = lazyScreen(() => Promise.resolve(Faulty), 'Faulty');
    await show(
      <Outer>
        <Screen />
      </Outer>,
    );
    await flush();
    expect(screen.getByText('outer caught screen bug')).toBeInTheDocument();
    expect(screen.queryByText('This screen could not be loaded')).toBeNull();
  });
});
