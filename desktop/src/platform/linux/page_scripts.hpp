#pragma once
// Page-side halves of the command bridge, injected at document start into
// the top frame only.
//
// The message handler lives in an isolated script world: page script of any
// frame cannot reach it directly. The top frame's isolated-world script
// listens for DOM events that the main-world API dispatches and relays them;
// subframes get neither script, so a foreign iframe has no way to the shell.
// Both worlds share only the DOM, so requests, replies and events cross as
// JSON strings in CustomEvent details.

namespace norvale::page_scripts {

inline constexpr const char* bridge_world = "norvale-bridge";
inline constexpr const char* handler_name = "norvale";

inline constexpr const char* isolated_relay = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.norvale;
  if (!handler) return;
  const answer = (id, reply) => document.dispatchEvent(
    new CustomEvent('norvale:reply', { detail: JSON.stringify(Object.assign({ id }, reply)) }));
  document.addEventListener('norvale:invoke', (event) => {
    let request;
    try { request = JSON.parse(String(event.detail)); } catch (e) { return; }
    if (!request || typeof request.id !== 'number' || typeof request.cmd !== 'string') return;
    handler.postMessage(JSON.stringify({ cmd: request.cmd, args: request.args === undefined ? {} : request.args }))
      .then((reply) => answer(request.id, reply),
            (error) => answer(request.id, { ok: false, error: String((error && error.message) || error) }));
  });
  window.__norvaleEmit = (name, payloadJson) => document.dispatchEvent(
    new CustomEvent('norvale:event', { detail: JSON.stringify({ event: name, payload: JSON.parse(payloadJson) }) }));
})();)JS";

inline constexpr const char* page_api = R"JS((() => {
  if (window.__NORVALE__) return;
  let nextId = 1;
  const pending = new Map();
  const listeners = new Map();
  document.addEventListener('norvale:reply', (event) => {
    let reply;
    try { reply = JSON.parse(String(event.detail)); } catch (e) { return; }
    const waiter = reply && pending.get(reply.id);
    if (!waiter) return;
    pending.delete(reply.id);
    if (reply.ok) waiter.resolve(reply.value === undefined ? null : reply.value);
    else waiter.reject(new Error(String(reply.error)));
  });
  document.addEventListener('norvale:event', (event) => {
    let message;
    try { message = JSON.parse(String(event.detail)); } catch (e) { return; }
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
})();)JS";

}  // namespace norvale::page_scripts
