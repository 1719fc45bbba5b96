// The page's half of the bridge: `window.__NORVALE__.invoke(cmd, args)` (a
// promise; a failing command rejects with an Error whose message is the
// shell's text) and `listen(event, cb)` (resolves to an unlisten function).
// It reaches the shell only through the isolated relay (bridge-relay.js).
(() => {
  if (window.__NORVALE__) return;
  let nextId = 1;
  const pending = new Map();
  const listeners = new Map();
  document.addEventListener('norvale:reply', (event) => {
    let reply;
    try { reply = JSON.parse(String(event.detail)); } catch { return; }
    const waiter = reply && pending.get(reply.id);
    if (!waiter) return;
    pending.delete(reply.id);
    if (reply.ok) waiter.resolve(reply.value === undefined ? null : reply.value);
    else waiter.reject(new Error(String(reply.error)));
  });
  document.addEventListener('norvale:event', (event) => {
    let message;
    try { message = JSON.parse(String(event.detail)); } catch { return; }
    const set = message && listeners.get(message.event);
    if (!set) return;
    for (const cb of Array.from(set)) {
      try { cb(message.payload); } catch (error) { console.error(error); }
    }
  });
  const api = {
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        let detail;
        try {
          detail = JSON.stringify({ id, cmd: String(cmd), args: args === undefined ? {} : args });
        } catch (error) {
          pending.delete(id);
          reject(new Error('arguments of ' + String(cmd) + ' are not JSON: ' + String(error)));
          return;
        }
        document.dispatchEvent(new CustomEvent('norvale:invoke', { detail }));
      });
    },
    listen(event, cb) {
      const name = String(event);
      let set = listeners.get(name);
      if (!set) { set = new Set(); listeners.set(name, set); }
      const entry = (payload) => cb(payload);
      set.add(entry);
      return Promise.resolve(() => { set.delete(entry); });
    },
  };
  Object.defineProperty(window, '__NORVALE__', { value: Object.freeze(api), writable: false, configurable: false });
})();
