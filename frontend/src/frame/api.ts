import { serviceClient } from '@/api';

/**
 * Asks the service whether it answers: its start-up configuration is the
 * smallest answer it gives to anyone. Any answer, an error one included, tells
 * the service client that it is back.
 */
export async function askService(): Promise<void> {
  await serviceClient.get('app/init-config');
}
