import { create } from 'zustand';

export type NoticeType = 'success' | 'error' | 'info' | 'warning';

export const DEFAULT_NOTICE_DURATION = 2800;

export interface Notice {
  /** Grows with every notice, so the same message shown twice counts as new. */
  id: number;
  message: string;
  type: NoticeType;
  duration: number;
}

export interface NoticeState {
  notice: Notice | null;
  show: (message: string, type?: NoticeType, duration?: number) => void;
  success: (message: string, duration?: number) => void;
  error: (message: string, duration?: number) => void;
  info: (message: string, duration?: number) => void;
  warning: (message: string, duration?: number) => void;
  hide: () => void;
}

let timer: ReturnType<typeof setTimeout> | undefined;
let nextId = 1;

/**
 * The one transient notice. A new notice replaces the current one at once and
 * its own duration starts then; the store keeps the timer so that a notice
 * shown while no frame draws it still goes away.
 */
export const noticeStore = create<NoticeState>((set, get) => {
  const show = (message: string, type: NoticeType = 'info', duration = DEFAULT_NOTICE_DURATION) => {
    clearTimeout(timer);
    const notice: Notice = { id: nextId++, message, type, duration };
    set({ notice });
    timer = setTimeout(
      () => {
        if (get().notice?.id === notice.id) set({ notice: null });
      },
      Math.max(0, duration),
    );
  };
  return {
    notice: null,
    show,
    success: (message, duration) => show(message, 'success', duration),
    error: (message, duration) => show(message, 'error', duration),
    info: (message, duration) => show(message, 'info', duration),
    warning: (message, duration) => show(message, 'warning', duration),
    hide: () => {
      clearTimeout(timer);
      set({ notice: null });
    },
  };
});
