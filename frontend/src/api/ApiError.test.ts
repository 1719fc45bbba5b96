// @vitest-environment node
import { ApiError, serviceMessage } from './ApiError';

describe('serviceMessage', () => {
  it.each([
    ['the service’s own message', new ApiError(' Monitor limit reached ', 400), 'Monitor limit reached'],
    ['a call that got no answer (the browser’s transport text)', new ApiError('Failed to fetch', 0), ''],
    [
      'a change the client refused itself while offline',
      new ApiError('The service cannot be reached', 0, { ownText: true }),
      'The service cannot be reached',
    ],
    ['an error that is not a service failure', new TypeError('Failed to fetch'), ''],
    ['nothing at all', undefined, ''],
  ])('%s', (_, error, shown) => {
    expect(serviceMessage(error)).toBe(shown);
  });
});
