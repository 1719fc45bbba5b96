import { useCallback, useEffect, useState } from 'react';
import { RESEND_SECONDS } from './sendCode';

/** The resend count-down: `start` sets it to 60 s, one tick per second down to 0. */
export function useCountdown(): {
  secondsLeft: number;
  start: () => void;
  reset: () => void;
} {
  const [secondsLeft, setSecondsLeft] = useState(0);
  const running = secondsLeft > 0;

  useEffect(() => {
    if (!running) return;
    const timer = window.setInterval(() => {
      setSecondsLeft((left) => (left > 0 ? left - 1 : 0));
    }, 1000);
    return () => window.clearInterval(timer);
  }, [running]);

  const start = useCallback(() => setSecondsLeft(RESEND_SECONDS), []);
  const reset = useCallback(() => setSecondsLeft(0), []);
  return { secondsLeft, start, reset };
}
