// The channel of a frame's bridge, kept with the bridge in every document of the view that is not
// the top document, in the bridge's isolated script world: the C++ half cannot call a frame's
// world directly, so each frame's bridge keeps one message pending to the view's handler
// velmoraFrame (registered in this world only, so that the page's own scripts can neither see
// nor post to it), whose reply is the next call. A message is "R PATH" when the frame is ready
// for a call, or "A PATH", a line break and the answer of the call before; PATH is the frame's
// place, its index in its parent's frames for each frame from the top down, joined by "/". A
// call is "PATH", a line break and the call's JSON text: one that names another path (the page
// moved its frames since the message) answers nothing. A reply that is no text ends the channel.
// A document that has gone from its frame (its pagehide came) keeps no message pending: a call
// that reaches it all the same is not run and is answered "S PATH", and an answer of a call that
// it began before it went is sent as "E PATH", a line break and the answer; the channel then
// waits for the frame's next document.
(() => {
  // Each comparison and index reads only what any origin may read of another window. The top
  // document's path is the empty text; the recorder's listener names its frame by it too.
  function framePath() {
    const path = [];
    for (let frame = window; frame !== frame.top; frame = frame.parent) {
      const parent = frame.parent;
      let index = 0;
      while (index < parent.length && parent.frames[index] !== frame) ++index;
      path.unshift(index);
    }
    return path.join('/');
  }
  globalThis.velmoraFramePath = framePath;

  // WebKit gives the focus in a frame of another origin than the top document's only while the
  // frame runs a user gesture (or once it has had user interaction), and a call over this
  // channel runs none; a call of the top document's world does, and a message that it posts
  // hands its gesture on to the event of the receiving frame. So a focus refused in such a frame
  // keeps its element under a one-time random token (askFocus); the top document's bridge posts
  // that token to the frame at path (postFocus), and the frame's listener gives the element the
  // focus while that message's event runs. The page's own scripts see only the token, which
  // focuses the element asked for alone and once, and cannot guess it.
  globalThis.velmoraPostFocus = (path, token) => {
    let frame = window;
    for (const index of path) {
      frame = frame.frames[index];
      if (!frame) return false;
    }
    frame.postMessage(token, '*');
    return true;
  };

  if (window === window.top || globalThis.velmoraFrameChannel) return;

  function crossOriginToTop() {
    try {
      return !window.top.document;
    } catch (e) {
      return true;
    }
  }

  // The focus asked for under a token: {token, element, seen: whether the token's message has
  // come, settle: what awaitFocus does then}.
  let focusAsked = null;
  const FOCUS_MESSAGE_WAIT_MS = 1000;
  globalThis.velmoraAskFocus = element => {
    if (!crossOriginToTop()) return null;
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    const token = 'velmora-focus-' + Array.from(bytes, b => b.toString(16).padStart(2, '0')).join('');
    focusAsked = {token, element, seen: false, settle: () => {}};
    return token;
  };
  // Whether the element asked for under token has the focus, once the token's message has come
  // (or, should the page keep it from this listener, after a bounded wait).
  globalThis.velmoraAwaitFocus = token => {
    const asked = focusAsked;
    if (!asked || asked.token !== token) return Promise.resolve(false);
    return new Promise(resolve => {
      const timer = asked.seen ? 0 : setTimeout(() => asked.settle(), FOCUS_MESSAGE_WAIT_MS);
      asked.settle = () => {
        clearTimeout(timer);
        asked.seen = true;
        if (focusAsked === asked) focusAsked = null;
        resolve(document.activeElement === asked.element);
      };
      if (asked.seen) asked.settle();
    });
  };
  addEventListener('message', event => {
    const asked = focusAsked;
    if (!asked || asked.seen || !event.isTrusted || event.source !== window.top ||
        event.data !== asked.token) {
      return;
    }
    asked.seen = true;
    asked.element.focus();
    asked.settle();
  }, true);

  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.velmoraFrame;
  if (!channel) return;
  globalThis.velmoraFrameChannel = channel;

  async function answerOf(call) {
    const lineEnd = call.indexOf('\n');
    if (lineEnd < 0 || call.slice(0, lineEnd) !== framePath()) return '';
    try {
      return await velmoraBridgeCall(call.slice(lineEnd + 1));
    } catch (e) {
      return '';
    }
  }

  // Whether this document is still its frame's: false from its pagehide until the back-forward
  // cache shows it again. The path is the one it had when it went.
  let current = true;
  let pathWhenHidden = '';
  let talking = false;
  const pathNow = () => (current ? framePath() : pathWhenHidden);
  addEventListener('pagehide', event => {
    if (!event.isTrusted) return;
    pathWhenHidden = framePath();
    current = false;
  }, true);
  addEventListener('pageshow', event => {
    if (!event.isTrusted || current) return;
    current = true;
    talk();
  }, true);

  async function talk() {
    if (talking) return;
    talking = true;
    let message = 'R ' + framePath();
    for (;;) {
      let call;
      try {
        call = await channel.postMessage(message);
      } catch (e) {
        break;
      }
      if (typeof call !== 'string') break;
      if (!current) {
        channel.postMessage('S ' + pathNow()).catch(() => {});
        break;
      }
      const answer = await answerOf(call);
      const text = typeof answer === 'string' ? answer : '';
      if (!current) {
        channel.postMessage('E ' + pathNow() + '\n' + text).catch(() => {});
        break;
      }
      message = 'A ' + framePath() + '\n' + text;
    }
    talking = false;
  }
  talk();
})();
