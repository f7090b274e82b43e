// The page's own world tells the bridge of each open shadow root that a script attaches. Run as a
// user script of the page's world at document start, before any of the page's scripts, it wraps
// Element.prototype.attachShadow: an element that takes an open root gets the event
// "velmora-shadow-host", composed (so that it leaves the shadow tree that holds the element) and
// not bubbling, which the bridge's isolated world hears on the window in the capture phase
// (browser/bridge/shadow.js), and keeps only for an element whose shadowRoot it sees itself. The
// bridge's "velmora-shadow-probe" is answered with "velmora-shadow-ready", and so is this
// script's start, so that the bridge learns that the wrapper is in place whichever of the two
// scripts ran first. What the wrapper calls is taken now: a page that replaces it later changes
// nothing.
(() => {
  'use strict';
  const attach = Element.prototype.attachShadow;
  const modeOf = Object.getOwnPropertyDescriptor(ShadowRoot.prototype, 'mode').get;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const apply = Reflect.apply;
  const PlainEvent = Event;
  const tell = (target, name) => apply(dispatch, target, [new PlainEvent(name, {composed: true})]);
  const wrapper = {
    attachShadow(init) {
      const root = apply(attach, this, [init]);
      if (apply(modeOf, root, []) === 'open') tell(this, 'velmora-shadow-host');
      return root;
    },
  };
  Element.prototype.attachShadow = wrapper.attachShadow;
  const ready = () => tell(window, 'velmora-shadow-ready');
  apply(listen, window, ['velmora-shadow-probe', ready, true]);
  ready();
})();
