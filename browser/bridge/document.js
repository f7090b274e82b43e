// What the page bridge keeps of its document: the list of elements of the call's operation, in
// the world's global object; the keys released and the pointer's motions so far; and the document's own lookups as this
// world has them. The first of the bridge's modules (browser/bridge/modules.txt gives their order;
// operations.js, the last, tells how a call reaches them).
// uses: (none)

const LIST_KEY = 'velmoraOperation';

// The keys released in this document so far: a key that the view pressed has been handled, its
// default action (a form submitted with Enter) taken, once its release has come.
let keysReleased = 0;
addEventListener('keyup', event => {
  if (event.isTrusted) ++keysReleased;
}, true);

// The pointer's motions over this document so far, and where on the screen the last one was
// ("X,Y"): the pointer that the view moved has been seen, its hover styles and handlers run, once
// a motion has come at its place (the page also moves the pointer by itself after a scroll, at
// the pointer's old place).
let pointerMoves = 0;
let pointerAt = '';
addEventListener('mousemove', event => {
  if (!event.isTrusted) return;
  ++pointerMoves;
  pointerAt = event.screenX + ',' + event.screenY;
}, true);

// The document's own lookups as this world has them: an element of the page named like one of
// them (a form named "querySelectorAll") shadows the document's, not the prototype's.
const selectAll = Document.prototype.querySelectorAll;
const selectAllInRoot = DocumentFragment.prototype.querySelectorAll;
const selectAllInElement = Element.prototype.querySelectorAll;
const escapeCss = CSS.escape;

// An HTML document, or an XHTML one (an XML document whose root is the HTML root element).
function hasHtmlDocument() {
  return document instanceof HTMLDocument || document.documentElement instanceof HTMLHtmlElement;
}

// Keeps elements as the list of this call's operation in the world's global object, with the
// document it came from, so that a list outlives neither its operation nor its page. A list that
// holds only the first part of its elements has `rest`, which appends the others to it (null when
// the list is whole).
function keepList(elements, rest = null) {
  const kept = {id: operationId, document, elements, rest};
  globalThis[LIST_KEY] = kept;
  return kept;
}

function keptOfOperation() {
  const kept = globalThis[LIST_KEY];
  if (!kept || kept.id !== operationId || kept.document !== document) return null;
  return kept;
}

function listOfOperation() {
  const kept = keptOfOperation();
  return kept ? kept.elements : null;
}
