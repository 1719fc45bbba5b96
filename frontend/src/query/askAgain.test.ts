// @vitest-environment node
import { QueryObserver } from '@tanstack/react-query';
import { deferred } from '@/test-fixtures';
import { askAgain } from './askAgain';
import { createQueryClient } from './client';

describe('askAgain', () => {
  it('asks again during a first load and takes only the answer asked after the change', async () => {
    const client = createQueryClient();
    const answers = [deferred<string>(), deferred<string>()];
    let asked = 0;
    const observer = new QueryObserver(client, { queryKey: ['k'], queryFn: () => answers[asked++]!.promise });
    const unsubscribe = observer.subscribe(() => {});
    expect(asked).toBe(1);

    const renewing = askAgain(client, { queryKey: ['k'] });
    await vi.waitFor(() => expect(asked).toBe(2));
    answers[0]!.resolve('before the change');
    answers[1]!.resolve('after the change');
    await renewing;
    expect(client.getQueryData(['k'])).toBe('after the change');
    unsubscribe();
  });
});
