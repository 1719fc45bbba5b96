import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { GuestQueryProvider, useGuestMutation } from './guest';

// The query library's chunk arrives only when the test lets it.
let arrive: () => void = () => {};
const arrived = new Promise<void>((resolve) => (arrive = resolve));
let requested = false;
vi.mock('./guestRuntime', async (importOriginal) => {
  requested = true;
  await arrived;
  return importOriginal();
});

function Form({ send }: { send: (value: string) => Promise<string> }) {
  const mutation = useGuestMutation(send);
  const [answer, setAnswer] = useState('');
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        if (mutation.isPending) return;
        mutation.mutate('hello', { onSuccess: setAnswer });
      }}
    >
      <button disabled={mutation.isPending}>send</button>
      <output>{answer}</output>
    </form>
  );
}

describe('a guest mutation submitted before the query library arrived', () => {
  it('waits, pending, and is sent once when the library is here', async () => {
    const send = vi.fn(async (value: string) => `${value} back`);
    render(
      <GuestQueryProvider>
        <Form send={send} />
      </GuestQueryProvider>,
    );
    const button = screen.getByRole('button', { name: 'send' });
    // Drawing the form fetches nothing more.
    await act(async () => {});
    expect(requested).toBe(false);
    // The first action on the page asks for the library; the submission cannot wait for less.
    fireEvent.keyDown(button, { key: 'Enter' });
    fireEvent.submit(button);
    fireEvent.submit(button);
    expect(button).toBeDisabled();
    expect(send).not.toHaveBeenCalled();

    await act(async () => arrive());
    expect(await screen.findByText('hello back')).toBeInTheDocument();
    expect(send).toHaveBeenCalledTimes(1);
    expect(button).toBeEnabled();
  });
});
