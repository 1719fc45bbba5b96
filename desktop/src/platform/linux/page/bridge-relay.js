// The isolated world's half of the bridge, injected at document start into
// the top frame of the app's pages only. Only this world can reach the
// native message handler; page script talks to it through DOM events, and
// subframes get neither script, so a foreign iframe has no way to the shell.
// Both worlds share only the DOM: requests, replies and events cross as JSON
// strings in CustomEvent details.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.norvale;
  if (!handler) return;
  const answer = (id, reply) => document.dispatchEvent(
    new CustomEvent('norvale:reply', { detail: JSON.stringify(Object.assign({ id }, reply)) }));
  document.addEventListener('norvale:invoke', (event) => {
    let request;
    try { request = JSON.parse(String(event.detail)); } catch { return; }
    if (!request || typeof request.id !== 'number' || typeof request.cmd !== 'string') return;
    handler.postMessage(JSON.stringify({ cmd: request.cmd, args: request.args === undefined ? {} : request.args }))
      .then((reply) => answer(request.id, reply),
            (error) => answer(request.id, { ok: false, error: String((error && error.message) || error) }));
  });
  window.__norvaleEmit = (name, payloadJson) => document.dispatchEvent(
    new CustomEvent('norvale:event', { detail: JSON.stringify({ event: name, payload: JSON.parse(payloadJson) }) }));
})();
