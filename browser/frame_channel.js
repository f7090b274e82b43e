// The channel of a frame's bridge, kept with the bridge in every document of the view that is not
// the top document, in the bridge's isolated script world: the C++ half cannot call a frame's
// world directly, so each frame's bridge keeps one message pending to the view's handler
// velmoraFrame (registered in this world only, so that the page's own scripts can neither see
// nor post to it), whose reply is the next call. A message is "R PATH" when the frame is ready
// for a call, or "A PATH", a line break and the answer of the call before; PATH is the frame's
// place, its index in its parent's frames for each frame from the top down, joined by "/". A
// call is "PATH", a line break and the call's JSON text: one that names another path (the page
// moved its frames since the message) answers nothing. A reply that is no text ends the channel.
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

  if (window === window.top || globalThis.velmoraFrameChannel) return;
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

  (async () => {
    let message = 'R ' + framePath();
    for (;;) {
      let call;
      try {
        call = await channel.postMessage(message);
      } catch (e) {
        return;
      }
      if (typeof call !== 'string') return;
      const answer = await answerOf(call);
      message = 'A ' + framePath() + '\n' + (typeof answer === 'string' ? answer : '');
    }
  })();
})();
