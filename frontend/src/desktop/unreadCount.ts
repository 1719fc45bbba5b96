type Reader = () => number;

let reader: Reader | null = null;

/**
 * The notification runtime lends the current unread count, so that clearing the
 * user's attention can re-send it to the tray badge. Answers the remover.
 */
export function setUnreadCountReader(fn: Reader): () => void {
  reader = fn;
  return () => {
    if (reader === fn) reader = null;
  };
}

export function readUnreadCount(): number | null {
  return reader ? reader() : null;
}
