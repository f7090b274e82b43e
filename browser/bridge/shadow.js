// Open shadow roots: the search's order through them, and the hosts of open roots, known as they
// are made (browser/shadow_hook.js tells of them from the page's own world).
// uses: document

// The search's order of a document's elements: document order, where an element with an open
// shadow root (closed ones stay out of reach) is followed by the elements of that root, in the
// same order, before its own children. A document without open shadow roots is in document
// order alone.

// The open shadow root of element in this world, or null: a form's element named "shadowRoot"
// shadows the form's own property, not the prototype's getter.
const shadowRootOf = Object.getOwnPropertyDescriptor(Element.prototype, 'shadowRoot').get;
function shadowOf(element) {
  return shadowRootOf.call(element);
}

// The elements of list (a root's, in document order) in the search's order: list itself when
// none of them hosts an open shadow root.
function withOpenShadowTrees(list) {
  let host = 0;
  while (host < list.length && !shadowOf(list[host])) ++host;
  if (host === list.length) return list;
  const elements = Array.prototype.slice.call(list, 0, host);
  for (let i = host; i < list.length; ++i) {
    const element = list[i];
    elements.push(element);
    const shadow = shadowOf(element);
    if (shadow) {
      for (const inner of withOpenShadowTrees(selectAllInRoot.call(shadow, '*'))) {
        elements.push(inner);
      }
    }
  }
  return elements;
}

// The hosts of open shadow roots, known as they are made, so that a narrowed search need not ask
// every element of the document for its shadowRoot. browser/shadow_hook.js, in the page's own
// world, tells of each open root that a script attaches with the event "velmora-shadow-host" on
// its host; that reaches the window only from an element in the document, so the hosts that come
// into the document later (a root attached before, a clone of a clonable root, a declarative root
// of setHTMLUnsafe) are taken from what a mutation observer sees added to the document and to
// each known open root. The parser makes declarative roots without an attachShadow call, so the
// hosts are known only from a scan of the whole document made after the parser's run (while the
// document is loading, each search scans it), with the wrapper known to be in place (its
// "velmora-shadow-ready"; a bridge kept in a document that began without it scans at every
// search), and with the document element of that scan still in place: document.open() parses
// anew and may take the window's listeners away.
const shadowHosts = {
  known: new Set(),     // hosts of open roots; those no longer in the document are dropped at use
  hooked: false,        // the page's world reported its wrapper
  scannedRoot: null,    // the document element when the known hosts were last scanned for whole
  watching: false,      // whether the document is observed
  observer: new MutationObserver(records => noteAddedHosts(records)),
};
const OBSERVED = {childList: true, subtree: true};

// Of node (a document, an element or a shadow root), the elements in its tree.
function elementsIn(node) {
  if (node instanceof Document) return selectAll.call(node, '*');
  if (node instanceof DocumentFragment) return selectAllInRoot.call(node, '*');
  return node.firstElementChild === null ? [] : selectAllInElement.call(node, '*');
}

// Notes element when it hosts an open root, with the hosts inside that root, and watches the
// root for elements added to it.
function noteIfHost(element) {
  const shadow = shadowOf(element);
  if (!shadow) return;
  shadowHosts.known.add(element);
  shadowHosts.observer.observe(shadow, OBSERVED);
  noteHostsIn(shadow);
}

// Notes the hosts among node's elements and, for an element, node itself.
function noteHostsIn(node) {
  if (node instanceof Element) noteIfHost(node);
  for (const element of elementsIn(node)) noteIfHost(element);
}

function noteAddedHosts(records) {
  for (const record of records) {
    for (const node of record.addedNodes) {
      if (node instanceof Element) noteHostsIn(node);
    }
  }
}

// The host of a "velmora-shadow-host" event: the element it was dispatched on, as far as open
// roots let the window see it; a forged event on an element without an open root notes nothing.
function noteEventHost(event) {
  const target = event.composedPath()[0];
  if (target instanceof Element) noteIfHost(target);
}

function noteHooked() {
  shadowHosts.hooked = true;
}

// Listens in the capture phase of the window, where no listener of the page comes before.
function listenForHosts() {
  window.addEventListener('velmora-shadow-host', noteEventHost, true);
  window.addEventListener('velmora-shadow-ready', noteHooked, true);
}

// Makes the known hosts those of the document as it is now: from what was noted since they were
// last whole, or from a scan of the whole document when that cannot tell.
function refreshShadowHosts() {
  noteAddedHosts(shadowHosts.observer.takeRecords());
  const root = document.documentElement;
  if (shadowHosts.scannedRoot === root && root !== null) return;
  listenForHosts();
  shadowHosts.known.clear();
  noteHostsIn(document);
  const whole = shadowHosts.hooked && document.readyState !== 'loading';
  shadowHosts.scannedRoot = whole ? root : null;
  if (whole && !shadowHosts.watching) {
    shadowHosts.observer.observe(document, OBSERVED);
    shadowHosts.watching = true;
  }
}

// The hosts of open roots in the document and in each open root, in the order of each tree, by
// the root whose tree holds them; hosts no longer in the document are forgotten.
function shadowHostsByRoot() {
  refreshShadowHosts();
  const byRoot = new Map();
  for (const host of shadowHosts.known) {
    if (!host.isConnected) {
      shadowHosts.known.delete(host);
      continue;
    }
    const root = host.getRootNode();
    if (!byRoot.has(root)) byRoot.set(root, []);
    byRoot.get(root).push(host);
  }
  for (const hosts of byRoot.values()) hosts.sort(inTreeOrder);
  return byRoot;
}

function inTreeOrder(a, b) {
  return (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0 ? -1 : 1;
}

listenForHosts();
window.dispatchEvent(new Event('velmora-shadow-probe'));
