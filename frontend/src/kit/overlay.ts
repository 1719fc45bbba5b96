import { useEffect, useRef } from 'react';

/*
 * Shared behaviour of the kit's overlays. Several can be open at once (a
 * confirmation over a drawer), so scroll locking counts its holders and Escape
 * goes only to the overlay opened last.
 */

let lockCount = 0;
let savedOverflow = '';

/** Keeps the page behind from scrolling while `active`; restores the old value after the last holder. */
export function useScrollLock(active: boolean): void {
  useEffect(() => {
    if (!active) return;
    if (lockCount === 0) {
      savedOverflow = document.body.style.overflow;
      document.body.style.overflow = 'hidden';
    }
    lockCount += 1;
    return () => {
      lockCount -= 1;
      if (lockCount === 0) document.body.style.overflow = savedOverflow;
    };
  }, [active]);
}

const escapeStack: Array<{ current: () => void }> = [];

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Escape' || event.defaultPrevented) return;
  const top = escapeStack[escapeStack.length - 1];
  if (!top) return;
  event.preventDefault();
  top.current();
}

/** Calls `onEscape` on Escape while `active`, unless an overlay opened later is still open. */
export function useEscape(active: boolean, onEscape: () => void): void {
  const handler = useRef(onEscape);
  useEffect(() => {
    handler.current = onEscape;
  });
  useEffect(() => {
    if (!active) return;
    const entry = { current: () => handler.current() };
    if (escapeStack.length === 0) document.addEventListener('keydown', onKeyDown);
    escapeStack.push(entry);
    return () => {
      escapeStack.splice(escapeStack.indexOf(entry), 1);
      if (escapeStack.length === 0) document.removeEventListener('keydown', onKeyDown);
    };
  }, [active]);
}

const modalStack: object[] = [];

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * Modal focus: moves focus into `container` when it opens (to `initial` or the
 * container itself), keeps Tab inside it, and gives focus back to what held it
 * before when it closes.
 */
export function useModalFocus(
  active: boolean,
  container: React.RefObject<HTMLElement | null>,
  initial?: React.RefObject<HTMLElement | null>,
): void {
  useEffect(() => {
    if (!active) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (initial?.current ?? container.current)?.focus();
    const token = {};
    modalStack.push(token);
    const trap = (event: KeyboardEvent) => {
      const box = container.current;
      if (event.key !== 'Tab' || !box || modalStack[modalStack.length - 1] !== token) return;
      const items = Array.from(box.querySelectorAll<HTMLElement>(FOCUSABLE));
      if (items.length === 0) {
        event.preventDefault();
        box.focus();
        return;
      }
      const first = items[0]!;
      const last = items[items.length - 1]!;
      const inside = box.contains(document.activeElement);
      if (event.shiftKey && (document.activeElement === first || !inside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', trap);
    return () => {
      document.removeEventListener('keydown', trap);
      modalStack.splice(modalStack.indexOf(token), 1);
      if (previous && previous.isConnected) previous.focus();
    };
  }, [active, container, initial]);
}
