import { notifyManager } from '@tanstack/react-query';

// Answers reach the screens in the same task as they arrive rather than one
// timer later: a screen shows an answer as soon as it has it, and tests that
// drive time by hand see it without an extra timer step.
notifyManager.setScheduler(queueMicrotask);
