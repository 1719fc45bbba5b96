// Every repository over the service's one database, built once when the service starts and
// handed to handlers and domain code through the context, rather than made again on each call.
import type { DB } from '../db.ts';
import { alertsRepository } from './alerts.ts';
import { clientHitsRepository, loginFailuresRepository } from './attempts.ts';
import { briefsRepository } from './briefs.ts';
import { codesRepository } from './codes.ts';
import { developmentsRepository } from './developments.ts';
import { devicesRepository } from './devices.ts';
import { feedbackRepository } from './feedback.ts';
import { feedItemsRepository } from './feedItems.ts';
import { gateDecisionsRepository } from './gateDecisions.ts';
import { impersonationCodesRepository } from './impersonationCodes.ts';
import { monitorsRepository } from './monitors.ts';
import { notificationsRepository } from './notifications.ts';
import { subscriptionsRepository } from './subscriptions.ts';
import { tokensRepository } from './tokens.ts';
import { usersRepository } from './users.ts';

export function createRepositories(db: DB) {
  return {
    alerts: alertsRepository(db),
    briefs: briefsRepository(db),
    clientHits: clientHitsRepository(db),
    codes: codesRepository(db),
    developments: developmentsRepository(db),
    devices: devicesRepository(db),
    feedback: feedbackRepository(db),
    feedItems: feedItemsRepository(db),
    gateDecisions: gateDecisionsRepository(db),
    impersonationCodes: impersonationCodesRepository(db),
    loginFailures: loginFailuresRepository(db),
    monitors: monitorsRepository(db),
    notifications: notificationsRepository(db),
    subscriptions: subscriptionsRepository(db),
    tokens: tokensRepository(db),
    users: usersRepository(db),
  };
}

export type Repositories = ReturnType<typeof createRepositories>;
