// The page bridge's script: the body of a function, in strict mode, that each document runs once,
// in CPageBridge's own isolated script world, so that nothing the page does to its globals
// (Array, JSON, the DOM prototypes) reaches it; it returns the function that each call of
// CPageBridge calls. The body begins with BridgeScriptPrelude() of browser/bridge_codec.h, which
// defines the constants shared with the C++ half (DIGITS, FIRST_DIGIT, MAX_TEXT_BYTES; the names
// of the actions, ACTION_*, of the answers' statuses, STATUS_*, and of the element kinds, KIND_*;
// PROPERTIES, the eight property names in the engine's order) and the call's arguments, which
// takeParameters sets at each call, all passed as values (the members of one JSON text; one left
// out has its neutral value, '' or 0):
//   operation    what to do, one of the names in `operations` below
//   operationId  the number of the operation whose element list the call works on
//   positions    positions in that list: runs "first" or "first+more", joined by ","
//   position     one position in that list
//   name         a property name; value: a text; index: an option number, or a frame's index
//                in window.frames; x, y: a point
//   limit        how many elements a list's first read takes (all when negative)
//   then         an action that readAll does after its read
//   seen         property names and texts, one after the other: then is done only while the
//                element's texts of those properties are still these
//   press        1 when takeChanges is asked at a press at x, y; pressed: 1 when it also takes
//                the element there; focused: 1 when that element is the focused one instead;
//                away: 1 when the press (or the focus of a key) is in another document; blurred:
//                1 when this document does not hold the focus; describe: the indices, as texts,
//                of this window's frames whose frame elements takeChanges also describes (for
//                postFocus, those of a frame's path from the top down)
//   narrow, op   the property and operator of the condition that beginReading narrows by, with
//                `value` its value; trim: 1 when the search trims the texts it tests of blanks
//   conditions   a search's conditions: property, operator and value of each, one after the
//                other; ordinal: the matches that findAndAct passes over; narrowAt: the
//                condition it narrows by (-1 for none)
//   forms        1 when point, takeChanges or rankForms ranks the forms of a line for their
//                elements (see rankedForms): formsTrim 1 for the trimmed search first, formsBoth 1
//                for the untrimmed one too; rankForms takes the element's changes as `changed`
//                (property names) and `hover` (class words)
// It answers with a JSON text {"status": one of the STATUS_* names, ...}. Every property text is
// cut to its first MAX_TEXT_BYTES bytes of UTF-8, at a character's start. An answer that carries
// texts, one per element read, has them after that JSON text and a line break (JSON.stringify
// writes no raw line break), in the table form or joined by NUL, as browser/bridge_codec.h
// describes; texts that hold a NUL or a lone surrogate half themselves go in the JSON text
// instead, as the array "texts".
const LIST_KEY = 'velmoraOperation';

// The keys released in this document so far: a key that the view pressed has been handled, its
// default action (a form submitted with Enter) taken, once its release has come.
let keysReleased = 0;
addEventListener('keyup', event => {
  if (event.isTrusted) ++keysReleased;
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

// The document's elements in the search's order, the head's included: a static list.
function documentElements() {
  const all = selectAll.call(document, '*');
  return shadowHostsByRoot().has(document) ? withOpenShadowTrees(all) : all;
}

// A walk through the document's elements in the search's order: a function that gives the next
// element at each call, and null at the end.
function elementWalk() {
  const root = document.documentElement;
  if (!root) return () => null;
  const paused = [];  // the walks of the trees whose shadow trees are being walked
  let walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT);
  let last = null, started = false;
  return () => {
    if (!started) {
      started = true;
      return last = root;
    }
    if (last === null) return null;
    const shadow = shadowOf(last);
    if (shadow) {
      paused.push(walker);
      walker = document.createTreeWalker(shadow, NodeFilter.SHOW_ELEMENT);
    }
    for (;;) {
      const next = walker.nextNode();
      if (next !== null || paused.length === 0) return last = next;
      walker = paused.pop();
    }
  };
}

function keepDocumentList() {
  return keepList(documentElements());
}

// The first `limit` of the document's elements, walked to one by one: the rest of a large
// document is not visited until the list is completed. The document's own list then replaces
// it when it begins with the elements taken so far, as it does unless the page changed them in
// between; the walk goes on otherwise.
function keepHeadOfDocument(limit) {
  const next = elementWalk();
  const elements = [];
  let node = next();
  for (; node !== null && elements.length < limit; node = next()) elements.push(node);
  if (node === null) return keepList(elements);
  return keepList(elements, kept => {
    const all = documentElements();
    const taken = kept.elements;
    let same = all.length > taken.length;
    for (let i = 0; same && i < taken.length; ++i) same = all[i] === taken[i];
    if (same) {
      kept.elements = all;
    } else {
      for (; node !== null; node = next()) taken.push(node);
    }
  });
}

// The first `limit` of candidates, a static list (all when limit is negative); the rest are taken
// from it when the list is completed.
function keepHeadOfCandidates(candidates, limit) {
  if (limit < 0 || candidates.length <= limit) return keepList(candidates);
  return keepList(Array.prototype.slice.call(candidates, 0, limit), kept => {
    for (let i = limit; i < candidates.length; ++i) kept.elements.push(candidates[i]);
  });
}

// Completes the list of kept.
function completeList(kept) {
  if (kept.rest === null) return;
  const rest = kept.rest;
  kept.rest = null;
  rest(kept);
}

// The attributes whose texts the id, className and title properties are.
const ATTRIBUTES = {
  id: 'id',
  className: 'class',
  title: 'title'
};

// The elements, in the search's order, that can pass the condition `narrow` `op` `value` as the
// engine tests it (trimmed of blanks when trimmed), found by the document's own lookups, as a
// static list: all that pass and maybe others. null where the lookups cannot tell: in a document
// that is not HTML (XHTML's lookups are those of XML), for another property or operator, or an
// empty value. A trimmed text may have blanks around the value, which an exact id lookup would
// miss; a class word is found whatever blanks surround it. A class selector takes the list in a
// fraction of the time that reading a live getElementsByClassName list to its end takes.
function candidatesOf(narrow, op, value, trimmed = trim === 1) {
  if (!(document instanceof HTMLDocument) || !Object.hasOwn(ATTRIBUTES, narrow) ||
      (op !== OP_EQUAL && op !== OP_HAVE) || value === '') {
    return null;
  }
  const oneWord = !/[ \t\n\f\r]/.test(value);
  if (narrow === 'className' && op === OP_EQUAL && oneWord) {
    return selectInSearchOrder(document, selectAll, '.' + escapeCss(value));
  }
  if (narrow === 'id' && op === OP_EQUAL && oneWord && !trimmed) {
    return selectInSearchOrder(document, selectAll, '#' + escapeCss(value));
  }
  return selectInSearchOrder(document, selectAll,
                             '[' + ATTRIBUTES[narrow] + '*="' + escapeCss(value) + '"]');
}

// The elements of root (a document or a shadow root, whose querySelectorAll is select) that
// selector matches, in the search's order. A lookup does not look into shadow trees, so each
// open shadow root (of the hosts by their roots, as shadowHostsByRoot gives them) is asked on its
// own and its matches go right after its host.
function selectInSearchOrder(root, select, selector, hostsByRoot = shadowHostsByRoot()) {
  const matches = select.call(root, selector);
  const hosts = hostsByRoot.get(root);
  if (hosts === undefined) return matches;
  const merged = [];
  let m = 0;
  for (const host of hosts) {
    for (; m < matches.length && comesNoLater(matches[m], host); ++m) merged.push(matches[m]);
    for (const inner of selectInSearchOrder(shadowOf(host), selectAllInRoot, selector,
                                            hostsByRoot)) {
      merged.push(inner);
    }
  }
  for (; m < matches.length; ++m) merged.push(matches[m]);
  return merged;
}

// Whether element is host, or comes before it in document order.
function comesNoLater(element, host) {
  return element === host ||
      (host.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_PRECEDING) !== 0;
}

// The text of value (empty when it is none), cut to MAX_TEXT_BYTES (a page's element may hold
// many megabytes of text); encodeInto writes whole
// characters only, so the cut falls between two.
function textOrEmpty(value) {
  if (typeof value !== 'string') return '';
  if (value.length <= MAX_TEXT_BYTES / 3) return value;
  const {read} = new TextEncoder().encodeInto(value, new Uint8Array(MAX_TEXT_BYTES));
  return read < value.length ? value.slice(0, read) : value;
}

// The eight properties; the class of an element whose className is no text (SVG) is read from
// its class attribute.
const readers = {
  id: element => element.id,
  className: element => {
    const value = element.className;
    return typeof value === 'string' ? value : element.getAttribute('class');
  },
  title: element => element.title,
  tagName: element => element.tagName,
  innerText: element => element.innerText,
  outerText: element => element.outerText,
  innerHTML: element => element.innerHTML,
  outerHTML: element => element.outerHTML,
};

// The named property of the elements at the positions of list, in order, or of all elements
// from position `from` on when list is null: empty for a name that is none of the eight, a
// missing element, or a read that throws. The loop is tried whole, and taken up again after the
// element whose read threw.
function readTexts(elements, propertyName, list, from = 0) {
  const reader = Object.hasOwn(readers, propertyName) ? readers[propertyName] : () => '';
  const count = list === null ? Math.max(elements.length - from, 0) : list.length;
  const texts = new Array(count);
  for (let i = 0; i < count;) {
    try {
      for (; i < count; ++i) {
        const element = elements[list === null ? from + i : list[i]];
        texts[i] = element ? textOrEmpty(reader(element)) : '';
      }
    } catch (e) {
      texts[i++] = '';
    }
  }
  return texts;
}

// The positions of `positions`, read character by character: a page's worth of runs would
// otherwise take many small texts and arrays.
function positionList() {
  const ZERO = 48, NINE = 57, PLUS = 43, MINUS = 45, COMMA = 44;
  const list = [];
  let number = 0, sign = 1, digits = false;
  let first = null;  // the run's first position, once its "+" is read
  for (let i = 0; i <= positions.length; ++i) {
    const c = i < positions.length ? positions.charCodeAt(i) : COMMA;
    if (c >= ZERO && c <= NINE) {
      number = number * 10 + (c - ZERO);
      digits = true;
    } else if (c === MINUS) {
      sign = -1;
    } else if (c === PLUS) {
      first = sign * number;
      number = 0;
      sign = 1;
    } else if (c === COMMA) {
      if (digits) {
        const start = first === null ? sign * number : first;
        const last = first === null ? start : start + number;
        for (let p = start; p <= last; ++p) list.push(p);
      }
      number = 0;
      sign = 1;
      digits = false;
      first = null;
    }
  }
  return list;
}

// The part of element's box inside the viewport, in the page's coordinates, as
// [left, top, width, height]; null when no part of it shows.
function boxOf(element) {
  return shownPart(element, () => element.getBoundingClientRect());
}

// The part of the rectangle that rectOf gives ({left, top, right, bottom}) inside the viewport,
// as boxOf gives it, while element shows.
function shownPart(element, rectOf) {
  try {
    if (!element.isConnected) return null;
    if (typeof element.checkVisibility === 'function' &&
        !element.checkVisibility({visibilityProperty: true})) {
      return null;
    }
    const box = rectOf();
    const left = Math.max(box.left, 0), top = Math.max(box.top, 0);
    const right = Math.min(box.right, window.innerWidth);
    const bottom = Math.min(box.bottom, window.innerHeight);
    return right > left && bottom > top ? [left, top, right - left, bottom - top] : null;
  } catch (e) {
    return null;
  }
}

// The element at the point of the viewport, looked for inside open shadow roots too, or null.
function elementAtPoint(x, y) {
  let element = document.elementFromPoint(x, y);
  for (let shadow = element && shadowOf(element); shadow; shadow = shadowOf(element)) {
    const inner = shadow.elementFromPoint(x, y);
    if (!inner || inner === element) break;
    element = inner;
  }
  return element;
}

// The kinds of input whose value a line of text sets (a password stays out of the command line).
const TEXT_INPUT_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'number']);

// The element that has the focus, or null when none but the document's body has it.
function focusedElement() {
  const element = document.activeElement;
  return element && element !== document.body && element !== document.documentElement ? element :
                                                                                       null;
}

// Whether element is an editable element (contenteditable) that is no form field.
function isEditable(element) {
  return element instanceof HTMLElement && element.isContentEditable;
}

// What a command for element starts from: a selection list with its choice, a text input with
// its value, a text area or an editable element with its text.
function stateOf(element) {
  if (element instanceof HTMLSelectElement) {
    return {kind: KIND_SELECT, index: element.selectedIndex};
  }
  if (element instanceof HTMLInputElement && TEXT_INPUT_TYPES.has(element.type)) {
    return {kind: KIND_TEXT, value: textOrEmpty(element.value)};
  }
  if (element instanceof HTMLTextAreaElement) {
    return {kind: KIND_FILL, value: textOrEmpty(element.value)};
  }
  if (isEditable(element)) {
    return {kind: KIND_FILL, value: textOrEmpty(readWhole(readers.innerText, element))};
  }
  return {kind: ''};
}

// The named property of element whole, not cut as the texts an answer carries are: a condition
// is decided on all of the text (empty for a read that throws or gives no text).
function readWhole(reader, element) {
  try {
    const value = reader(element);
    return typeof value === 'string' ? value : '';
  } catch (e) {
    return '';
  }
}

// The engine's tests of the four operators. A text and a value of valid UTF-8 compare alike as
// bytes and as UTF-16: a value found in a text starts at a character's start.
const OPERATOR_TESTS = {
  [OP_EQUAL]: (text, value) => text === value,
  [OP_DIFFERENT]: (text, value) => text !== value,
  [OP_HAVE]: (text, value) => text.includes(value),
  [OP_NO]: (text, value) => !text.includes(value),
};

// text without the blanks (' ' only) at its start and end, as the engine trims.
function trimBlanks(text) {
  let start = 0, end = text.length;
  while (start < end && text.charCodeAt(start) === 32) ++start;
  while (end > start && text.charCodeAt(end - 1) === 32) --end;
  return start === 0 && end === text.length ? text : text.slice(start, end);
}

// The conditions of triples (property, operator and value of each, one after the other) as tests
// of an element. An operator that is none of the four always holds, and a property that is none
// of the eight reads as the empty text. The engine sees a lone surrogate half of a text as U+FFFD;
// only a value that holds U+FFFD can tell the two apart, so only its texts are made well-formed
// before the test.
function conditionTests(triples = conditions) {
  const tests = [];
  for (let i = 0; i + 2 < triples.length; i += 3) {
    const [property, op, wanted] = triples.slice(i, i + 3);
    if (!Object.hasOwn(OPERATOR_TESTS, op)) continue;
    tests.push({
      reader: Object.hasOwn(readers, property) ? readers[property] : null,
      test: OPERATOR_TESTS[op],
      value: wanted,
      wellFormed: wanted.includes('\uFFFD'),
    });
  }
  return tests;
}

// Whether element meets every test, each on its whole text as the engine has it (trimmed when
// trimmed).
function meetsAll(element, tests, trimmed = trim === 1) {
  for (const {reader, test, value: wanted, wellFormed} of tests) {
    let text = reader === null ? '' : readWhole(reader, element);
    if (wellFormed) text = text.toWellFormed();
    if (trimmed) text = trimBlanks(text);
    if (!test(text, wanted)) return false;
  }
  return true;
}

// The (ordinal+1)-th element of candidates (a list in the search's order, or, when null, the
// document's elements walked in the search's order) that meets every test, or null.
function findMatch(candidates, tests) {
  let left = Math.max(ordinal, 0);
  const next = walkOf(candidates);
  for (let node = next(); node !== null; node = next()) {
    if (meetsAll(node, tests) && left-- === 0) return node;
  }
  return null;
}

// A walk through candidates, or through the document's elements when it is null (see
// elementWalk).
function walkOf(candidates) {
  if (candidates === null) return elementWalk();
  let i = 0;
  return () => i < candidates.length ? candidates[i++] : null;
}

const UNRANKED = {rank: -1, followed: false};

// How many elements of the walk `next` before element meet every test ("rank", -1 when element
// itself does not, or is not among them), and whether one of the FOLLOWERS_LOOKED_AT after it does
// ("followed"); the walk ends at the first such one. null when element is not among the first
// `before` elements of the walk.
function rankInWalk(next, element, tests, trimmed, before = Infinity) {
  if (!element || !element.isConnected || !meetsAll(element, tests, trimmed)) return UNRANKED;
  let rank = 0, node = next();
  for (let n = 0; node !== null && node !== element; node = next(), ++n) {
    if (n >= before) return null;
    if (meetsAll(node, tests, trimmed)) ++rank;
  }
  if (node === null) return UNRANKED;
  for (let past = 0; past < FOLLOWERS_LOOKED_AT && (node = next()) !== null; ++past) {
    if (meetsAll(node, tests, trimmed)) return {rank, followed: true};
  }
  return {rank, followed: false};
}

// The rank of element among the candidates (as findMatch takes them) that meet every test, and
// whether one after it does (see rankInWalk).
function rankAmong(candidates, element, tests, trimmed = trim === 1) {
  return rankInWalk(walkOf(candidates), element, tests, trimmed);
}

// A lookup by a substring of an attribute reads that attribute of every element of the document
// (4 ms at 100,000 elements), and the walk of the search's order reads the element's texts only
// up to the element and a bounded look past it: so the walk goes first, for an element among the
// first WALKED_BEFORE_LOOKUP elements, and the lookup's candidates are taken only for one further
// on. Either way the rank is the same: an element that is no candidate fails the condition.
const WALKED_BEFORE_LOOKUP = 1000;

// The rank of element among the elements that meet the conditions of triples in the search
// (trimmed or not), narrowed by the condition at `at` (-1 for none), and whether one after it
// meets them (see rankInWalk).
function rankInSearch(element, triples, at, trimmed) {
  const tests = conditionTests(triples);
  if (at < 0) return rankAmong(null, element, tests, trimmed);
  const [narrowBy, op, wanted] = triples.slice(3 * at, 3 * at + 3);
  if (!looksUpByClassOrId(narrowBy, op, wanted, trimmed)) {
    const near = rankInWalk(elementWalk(), element, tests, trimmed, WALKED_BEFORE_LOOKUP);
    if (near !== null) return near;
  }
  return rankAmong(candidatesOf(narrowBy, op, wanted, trimmed), element, tests, trimmed);
}

// Whether candidatesOf takes its candidates with a class or an id selector, which the document
// answers without reading every element's attribute.
function looksUpByClassOrId(narrow, op, value, trimmed) {
  const oneWord = value !== '' && !/[ \t\n\f\r]/.test(value);
  return op === OP_EQUAL && oneWord && (narrow === 'className' || (narrow === 'id' && !trimmed));
}

// The candidates of the condition at narrowAt (see candidatesOf), or null for all elements.
function searchCandidates() {
  const at = 3 * narrowAt;
  return narrowAt >= 0 ? candidatesOf(conditions[at], conditions[at + 1], conditions[at + 2]) :
                         null;
}

function readEight(element) {
  return PROPERTIES.map(n => readTexts([element], n, null)[0]);
}

// The forms of a line for an element, built by the rules of engine/propose_command.cc (FormsFor
// and the functions it calls, which browser/world_matcher_browser_test.cc holds this copy to):
// each form is a list of conditions [property, operator, value]. The element's texts are those
// the engine has: cut as every read cuts them, a lone surrogate half as U+FFFD. Lengths are
// counted in bytes of UTF-8, as the engine counts them.

function utf8Bytes(codePoint) {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

function utf8Length(text) {
  let bytes = 0;
  for (const c of text) bytes += utf8Bytes(c.codePointAt(0));
  return bytes;
}

// The first characters of text that take at most max bytes.
function cutToBytes(text, max) {
  let bytes = 0, i = 0;
  while (i < text.length) {
    const codePoint = text.codePointAt(i);
    bytes += utf8Bytes(codePoint);
    if (bytes > max) break;
    i += codePoint >= 0x10000 ? 2 : 1;
  }
  return text.slice(0, i);
}

const isLineBreak = c => c === '\n' || c === '\r';
const isFigure = c => c >= '0' && c <= '9';
const isClassBlank = c => c === ' ' || c === '\t' || c === '\n' || c === '\f' || c === '\r';

function fitsInValue(text) {
  return !text.includes(JOINER) && !/[\r\n]/.test(text) && utf8Length(text) <= MAX_VALUE_BYTES;
}

// The longest piece of text between its joiners and line breaks (and, with figuresBreak, its
// figures), trimmed and cut to a value's length; the first of the longest.
function longestPiece(text, figuresBreak = false) {
  let longest = '', longestBytes = 0, start = 0;
  for (let i = 0; i <= text.length;) {
    let breakSize = 0;
    if (i === text.length || isLineBreak(text[i]) || (figuresBreak && isFigure(text[i]))) {
      breakSize = 1;
    } else if (text.startsWith(JOINER, i)) {
      breakSize = JOINER.length;
    }
    if (breakSize === 0) {
      ++i;
      continue;
    }
    const piece = trimBlanks(cutToBytes(trimBlanks(text.slice(start, i)), MAX_VALUE_BYTES));
    const bytes = utf8Length(piece);
    if (bytes > longestBytes) {
      longest = piece;
      longestBytes = bytes;
    }
    i += breakSize;
    start = i;
  }
  return longest;
}

// The longest run of the class text's words that holds none of the hover words, as it stands in
// the text.
function longestRunWithout(text, hover) {
  let longest = '', longestBytes = 0, runStart = -1, runEnd = 0;
  const endRun = () => {
    if (runStart >= 0) {
      const run = text.slice(runStart, runEnd);
      const bytes = utf8Length(run);
      if (bytes > longestBytes) {
        longest = run;
        longestBytes = bytes;
      }
    }
    runStart = -1;
  };
  for (let i = 0; i < text.length;) {
    if (isClassBlank(text[i])) {
      ++i;
      continue;
    }
    let end = i;
    while (end < text.length && !isClassBlank(text[end])) ++end;
    if (hover.includes(text.slice(i, end))) {
      endRun();
    } else {
      if (runStart < 0) runStart = i;
      runEnd = end;
    }
    i = end;
  }
  endRun();
  return longest;
}

function haveCondition(property, piece) {
  return piece === '' ? null : [property, OP_HAVE, piece];
}

// The condition that tests property against the element's text of it (see ConditionOn of
// engine/propose_command.cc), or null.
function conditionOn(property, text, trimmedSearch, changes) {
  if (changes.changed.includes(property)) return null;
  const value = trimBlanks(text);
  if (value === '') return null;
  if (property === 'className' && changes.hover.length > 0) {
    return haveCondition(property, longestPiece(longestRunWithout(value, changes.hover)));
  }
  if (SHOWN_TEXTS.includes(property) && [...value].some(isFigure)) {
    return haveCondition(property, longestPiece(value, true));
  }
  if (fitsInValue(value) && (trimmedSearch || value === text)) return [property, OP_EQUAL, value];
  return haveCondition(property, longestPiece(value));
}

// The conditions of each form for the element of texts (its eight, in the engine's order), those
// whose first condition it has, without repeats.
function formsFor(texts, changes, trimmedSearch) {
  const textOf = property => texts[PROPERTIES.indexOf(property)];
  const forms = [], seenForms = new Set();
  for (const [first, second] of FORMS) {
    const firstCondition = conditionOn(first, textOf(first), trimmedSearch, changes);
    if (firstCondition === null) continue;
    const form = [firstCondition];
    const secondCondition =
        second === undefined ? null : conditionOn(second, textOf(second), trimmedSearch, changes);
    if (secondCondition !== null) form.push(secondCondition);
    const key = JSON.stringify(form);
    if (seenForms.has(key)) continue;
    seenForms.add(key);
    forms.push(form);
  }
  return forms;
}

// The condition of form that a search narrows by (see CanNarrowBy of engine/find_element.cc), or
// -1: a narrowing that could leave out an element that meets it would change the rank.
function narrowingOf(form) {
  return form.findIndex(([property, op, wanted]) =>
    Object.hasOwn(ATTRIBUTES, property) && (op === OP_EQUAL || op === OP_HAVE) && wanted !== '' &&
    !wanted.includes('\0') && !wanted.includes('\uFFFD'));
}

// Whether a form finds the same elements in the trimmed and the untrimmed search.
function findsTheSameTrimmedOrNot(form) {
  return form.every(([property, op]) => op === OP_HAVE || property === 'tagName');
}

function haveInsteadOfEqual(form) {
  return form.map(([property, op, wanted]) => [property, op === OP_EQUAL ? OP_HAVE : op, wanted]);
}

// Whether the engine can write the form as a line: a value that ends in "AND" before another
// condition would end at that "AND", and the engine passes such a form over unranked.
function writable(form) {
  return form.slice(0, -1).every(([, , wanted]) => !wanted.endsWith(JOINER.trimEnd()));
}

// The element's ranks among the matches of each of its forms, in the searches that the engine asks
// for (see RankForm and CommandFor of engine/propose_command.cc): each
// {position, conditions, trim, rank, followed}. The forms after a writable one that finds the
// element alone are not ranked: the engine takes that one.
function rankedForms(element, position, changes) {
  const texts = readEight(element).map(text => text.toWellFormed());
  const ranks = [];
  const rankIn = (form, trimmed) => {
    const triples = form.flat();
    const ranked = rankInSearch(element, triples, narrowingOf(form), trimmed);
    ranks.push({position, conditions: triples, trim: trimmed ? 1 : 0, ...ranked});
    return ranked;
  };
  for (const form of formsFor(texts, changes, formsTrim === 1)) {
    const {rank, followed} = rankForm(form, rankIn);
    if (rank === 0 && !followed && writable(form)) break;
  }
  return ranks;
}

// The form's rank in the first search; when the untrimmed search ranks it otherwise, that of the
// form with "have" in place of "=" in the untrimmed search.
function rankForm(form, rankIn) {
  const first = rankIn(form, formsTrim === 1);
  if (first.rank < 0 || formsBoth !== 1 || findsTheSameTrimmedOrNot(form)) return first;
  const untrimmed = rankIn(form, false);
  if (untrimmed.rank === first.rank) {
    return {rank: first.rank, followed: first.followed || untrimmed.followed};
  }
  return rankIn(haveInsteadOfEqual(form), false);
}

// What the page changed of element, as the engine keeps it (see ChangesOf of
// browser/bridge_codec.cc): none without the watcher.
function changesOf(unsteady) {
  if (!unsteady) return {changed: [], hover: []};
  return {changed: unsteady.changed.filter(name => PROPERTIES.includes(name)),
          hover: unsteady.hover.filter(word => word !== '').slice(0, MAX_HOVER_WORDS)};
}

// Whether texts, an element's eight as readEight gives them, still hold the texts of `seen`.
// Those came back from the engine as UTF-8, where a lone surrogate half became U+FFFD.
function stillAsSeen(texts) {
  for (let i = 0; i + 1 < seen.length; i += 2) {
    const at = PROPERTIES.indexOf(seen[i]);
    if (at !== -1 && texts[at].toWellFormed() !== seen[i + 1]) return false;
  }
  return true;
}

// The answer that places element in the list elements: the list's count and the element's
// position (-1 when the list does not hold it), with state; for an element of the list also its
// box and eight properties.
function placeInList(elements, element, state) {
  const position = element ? Array.prototype.indexOf.call(elements, element) : -1;
  const header = {status: STATUS_OK, count: elements.length, position, ...state};
  if (position < 0) return header;
  return answerWithTexts({...header, box: boxOf(element)}, readEight(element));
}

// What a command for element starts from (see stateOf), with what the page changed of it
// ("unsteady", see page_changes.js).
function stateWithChanges(element) {
  if (!element) return {kind: ''};
  const watcher = globalThis.velmoraPageChanges;
  return {...stateOf(element), ...(watcher ? {unsteady: watcher.of(element)} : {})};
}

// With `forms`, the element's forms are ranked too, unless it is a frame that the lookup goes on
// in.
function placeAtPoint(elements, element) {
  const state = {...stateWithChanges(element), ...(element ? frameAtPoint(element) : {})};
  if (forms === 1 && element && state.frame === undefined) {
    state.ranks = rankedForms(element, 0, changesOf(state.unsteady));
  }
  return placeInList(elements, element, state);
}

// Of a frame or iframe element at a point, what the point lookup needs to go on in its frame:
// the answer's "frame", with the frame's index in this window's frames, where the frame's
// viewport lies in this one (see frameViewportOf), and the element's tag name and its rank among
// the elements of that tag name, by which a frame line finds it.
function frameAtPoint(element) {
  const step = frameStepOf(element);
  if (!step) return {};
  return {frame: {...step, ...frameViewportOf(element)}};
}

// How a frame line names element, a frame or iframe element: its frame's index in this window's
// frames, its tag name and its rank among the elements of that tag name; null for another
// element.
function frameStepOf(element) {
  const index = element ? frameIndexOf(element) : -1;
  if (index < 0) return null;
  const tagName = element.tagName;
  const sameTag = [{reader: readers.tagName, test: OPERATOR_TESTS[OP_EQUAL], value: tagName,
                    wellFormed: false}];
  return {index, tagName, rank: rankAmong(null, element, sameTag).rank};
}

// The steps of the frame elements of the frames at the indices of `describe` (null for one that
// none holds), in the search's order of the document.
function describedFrames() {
  const wanted = new Set(describe.map(Number));
  const steps = new Map();
  const next = elementWalk();
  for (let node = next(); node !== null && steps.size < wanted.size; node = next()) {
    const index = frameIndexOf(node);
    if (wanted.has(index) && !steps.has(index)) steps.set(index, frameStepOf(node));
  }
  return describe.map(i => steps.get(Number(i)) || null);
}

// Where the viewport of the frame of element (a frame or iframe element) lies in this window's
// viewport: its corner, past the element's border and padding ("left", "top"), and the part of
// it that this viewport shows ("shown", as boxOf gives it).
function frameViewportOf(element) {
  const box = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  const inner = {
    left: box.left + element.clientLeft + parseFloat(style.paddingLeft),
    top: box.top + element.clientTop + parseFloat(style.paddingTop),
    right: box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight),
    bottom: box.bottom - parseFloat(style.borderBottomWidth) - parseFloat(style.paddingBottom),
  };
  return {left: inner.left, top: inner.top, shown: shownPart(element, () => inner)};
}

// The frame elements chosen last in this document, by their frame's index (see
// withActionFollowUp): those whose frames' places the bridge asks for after each command there.
const chosenFrameElements = new Map();

// The frame or iframe element whose frame is this window's frame at index, or null: the one
// chosen for it while it still holds it, else the one that a look through the document finds.
function frameElementAt(index) {
  const frame = window.frames[index];
  if (!frame) return null;
  const chosen = chosenFrameElements.get(index)?.deref();
  if (chosen && chosen.isConnected && chosen.contentWindow === frame) return chosen;
  for (const element of selectInSearchOrder(document, selectAll, 'iframe, frame')) {
    if (element.contentWindow === frame) return element;
  }
  return null;
}

// Whether texts can travel joined by NUL.
function joinable(texts, joined) {
  if (!joined.isWellFormed()) return false;
  for (const text of texts) {
    if (text.includes('\0')) return false;
  }
  return true;
}

// The table form of texts (see the top), or null when it would not pay: many elements share a
// class or a tag name, and their text then travels once. It is given up as soon as more than
// about half the texts seen are new, or there are more than two digits can number.
function tableForm(header, texts) {
  const places = new Map();
  const place = new Int32Array(texts.length);
  let last;  // neighbours often share their text: that needs no look-up
  let lastPlace = -1;
  for (let i = 0; i < texts.length; ++i) {
    const text = texts[i];
    if (text !== last) {
      let p = places.get(text);
      if (p === undefined) {
        if (places.size === DIGITS * DIGITS || places.size > 16 + i / 2) return null;
        p = places.size;
        places.set(text, p);
      }
      last = text;
      lastPlace = p;
    }
    place[i] = lastPlace;
  }
  const table = Array.from(places.keys());
  const joined = table.join('\0');
  if (!joinable(table, joined)) return null;
  const width = table.length > DIGITS ? 2 : 1;
  const codes = new Uint8Array(texts.length * width);
  if (width === 1) {
    for (let i = 0; i < texts.length; ++i) codes[i] = FIRST_DIGIT + place[i];
  } else {
    for (let i = 0; i < texts.length; ++i) {
      codes[2 * i] = FIRST_DIGIT + Math.floor(place[i] / DIGITS);
      codes[2 * i + 1] = FIRST_DIGIT + place[i] % DIGITS;
    }
  }
  return JSON.stringify({...header, table: table.length, width}) + '\n' + joined + '\0' +
      new TextDecoder().decode(codes);
}

// The answer text of header with texts (see the top).
function answerWithTexts(header, texts) {
  if (texts.length >= 64) {
    const answer = tableForm(header, texts);
    if (answer !== null) return answer;
  }
  const joined = texts.join('\0');
  if (joinable(texts, joined)) return JSON.stringify(header) + '\n' + joined;
  return JSON.stringify({...header, texts});
}

// Runs action on element: its status.
function actOn(action, element) {
  try {
    return action(element);
  } catch (e) {
    return STATUS_FAILED;
  }
}

// Runs action on the element at `position` of the operation's list.
function act(action) {
  if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
  const elements = listOfOperation();
  if (!elements) return {status: STATUS_GONE};
  const element = elements[position];
  if (!element) return {status: STATUS_FAILED};
  return {status: actOn(action, element)};
}

// The element's own click(); an element without one (SVG, MathML) gets the same click event
// dispatched.
function click(element) {
  if (element instanceof HTMLElement) {
    HTMLElement.prototype.click.call(element);
  } else {
    element.dispatchEvent(
        new MouseEvent('click', {bubbles: true, cancelable: true, composed: true, view: window}));
  }
  return STATUS_OK;
}

// The kinds of input that the user types text into: "fill" takes these (and text areas); a
// checkbox, a file or a colour takes no typed text.
const TYPED_INPUT_TYPES = new Set([
  'text', 'search', 'email', 'url', 'tel', 'password', 'number', 'date', 'time', 'datetime-local',
  'month', 'week'
]);
// The kinds whose maxlength holds typing back, as the browser holds it for the user.
const MAX_LENGTH_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'password']);

// text as typing leaves it in field: no longer than the field's maxlength, in whole characters.
function typedText(field, text) {
  const limited = field instanceof HTMLTextAreaElement || MAX_LENGTH_TYPES.has(field.type);
  const limit = field.maxLength;
  if (!limited || limit < 0 || text.length <= limit) return text;
  const cut = text.slice(0, limit);
  return /[\uD800-\uDBFF]$/.test(cut) ? cut.slice(0, -1) : cut;
}

// The events that the user's typing into element fires, so that the page's own handlers learn
// of the new text.
function announceTyping(element, data, change) {
  element.dispatchEvent(
      new InputEvent('input', {bubbles: true, composed: true, inputType: 'insertText', data}));
  if (change) element.dispatchEvent(new Event('change', {bubbles: true}));
}

// Puts text into field (an input or a text area) as typing would: nothing into a disabled or a
// read-only field; no more than its maxlength. A field that cannot hold the text at all (a
// number or a date field given words) keeps its value. The answer is STATUS_REFUSED whenever the
// field is left with another value than text.
function typeInto(field, text) {
  if (field.matches(':disabled')) return STATUS_DISABLED;
  if (field.readOnly) return STATUS_READ_ONLY;
  const before = field.value;
  const typed = typedText(field, text);
  field.value = typed;
  if (field.value === '' && typed !== '') {
    field.value = before;
    return STATUS_REFUSED;
  }
  if (field.value !== before) announceTyping(field, typed, true);
  return field.value === text ? STATUS_OK : STATUS_REFUSED;
}

// Puts text into an editable element as its own text, line breaks as line breaks.
function typeIntoEditable(element, text) {
  element.innerText = text;
  announceTyping(element, text, false);
  return STATUS_OK;
}

// The index of the frame of element, a frame or iframe element, in this window's frames; -1 for
// another element or a frame that holds no window. A window of any origin compares as itself.
function frameIndexOf(element) {
  if (!(element instanceof HTMLIFrameElement || element instanceof HTMLFrameElement)) return -1;
  const frame = element.contentWindow;
  if (!frame) return -1;
  for (let i = 0; i < window.frames.length; ++i) {
    if (window.frames[i] === frame) return i;
  }
  return -1;
}

// The token of a focus refused in this call for want of a user gesture (see ACTION_FOCUS).
let focusToken = null;

// After the action `then` on element: the frame that a frame element chosen names is the
// answer's "frame", and the token of a focus asked for again its "focusToken".
function withActionFollowUp(header, element) {
  if (then === ACTION_ENTER_FRAME && header.acted === STATUS_OK) {
    header.frame = frameIndexOf(element);
    chosenFrameElements.set(header.frame, new WeakRef(element));
  }
  if (then === ACTION_FOCUS && header.acted === STATUS_NOT_FOCUSABLE && focusToken) {
    header.focusToken = focusToken;
  }
  return header;
}

const actions = {
  [ACTION_CLICK]: click,
  [ACTION_ENTER_FRAME](element) {
    return frameIndexOf(element) >= 0 ? STATUS_OK : STATUS_WRONG_KIND;
  },
  [ACTION_SELECT](element) {
    if (!(element instanceof HTMLSelectElement)) return STATUS_WRONG_KIND;
    if (index < 0 || index >= element.options.length) return STATUS_NO_OPTION;
    if (element.matches(':disabled')) return STATUS_DISABLED;
    if (element.options[index].matches(':disabled')) return STATUS_OPTION_DISABLED;
    // Choosing the option already chosen changes nothing, and so costs the page no new layout.
    if (element.selectedIndex !== index) element.selectedIndex = index;
    return STATUS_OK;
  },
  [ACTION_SET_VALUE](element) {
    if (!(element instanceof HTMLInputElement)) return STATUS_WRONG_KIND;
    return typeInto(element, value);
  },
  [ACTION_FILL](element) {
    if (element instanceof HTMLTextAreaElement ||
        (element instanceof HTMLInputElement && TYPED_INPUT_TYPES.has(element.type))) {
      return typeInto(element, value);
    }
    return isEditable(element) ? typeIntoEditable(element, value) : STATUS_WRONG_KIND;
  },
  // The focus for a key that the view then presses: an element that does not take it (a plain
  // division) would have the key land elsewhere. A frame of another origin may refuse it only for
  // want of a user gesture: the answer's "focusToken" then asks for it again through the top
  // document (see frame_channel.js).
  [ACTION_FOCUS](element) {
    if (element.matches(':disabled')) return STATUS_DISABLED;
    element.focus();
    if (document.activeElement === element) return STATUS_OK;
    focusToken = globalThis.velmoraAskFocus ? globalThis.velmoraAskFocus(element) : null;
    return STATUS_NOT_FOCUSABLE;
  },
};

const operations = {
  begin() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    return {status: STATUS_OK, count: keepDocumentList().elements.length};
  },
  // begin, with the named property of every element; with `limit` not negative, the list holds
  // the first `limit` elements only until readRest takes the others. With `narrow`, the list
  // holds only the candidates of the condition `narrow` `op` `value` where the document's lookups
  // can tell them (see candidatesOf).
  beginReading() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const candidates = candidatesOf(narrow, op, value);
    const kept = candidates !== null ? keepHeadOfCandidates(candidates, limit) :
        limit < 0                    ? keepDocumentList() :
                                       keepHeadOfDocument(limit);
    return answerWithTexts(
        {status: STATUS_OK, count: kept.elements.length, more: kept.rest !== null},
        readTexts(kept.elements, name, null));
  },
  // The named property of the list's elements from `position` on, the list completed first.
  readRest() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const kept = keptOfOperation();
    if (!kept) return {status: STATUS_GONE};
    completeList(kept);
    const texts = readTexts(kept.elements, name, null, Math.max(position, 0));
    return answerWithTexts({status: STATUS_OK, count: texts.length}, texts);
  },
  // The element at the point alone as the list, with its state, box and eight properties.
  point() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const element = elementAtPoint(x, y);
    return placeAtPoint(keepList(element ? [element] : []).elements, element);
  },
  // Every change that the recorder's listener noted and no call took yet, oldest first (see
  // recorder.js), each with its element's position in the list ("position", -1 when the document
  // no longer holds it), its kind, the choice ("index") or value that the user made and when it
  // was noted ("time", in milliseconds since the epoch); with `pressed`, then the element at the
  // point ("pressed": its position, -1 for none, and state, with its box). The list holds those
  // elements, and the answer their eight properties each, in its order. With `press`, the press
  // at the point decides whether a focused text input's new value counts as changed. An element
  // at the point (or focused) that is a frame element is no element pressed: the answer's
  // "frame" tells where the press goes on (see frameAtPoint). With `press`, a frame element that
  // holds the focus is the answer's "focusFrame" (see frameStepOf); the frames of `describe` are
  // its "described".
  takeChanges() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const recorder = globalThis.velmoraRecorder;
    const atPoint = away !== 0                ? null :
        focused !== 0                ? focusedElement() :
        press !== 0 || pressed !== 0 ? elementAtPoint(x, y) :
                                       null;
    const inner = atPoint ? frameAtPoint(atPoint).frame : undefined;
    const withPress = press !== 0 && blurred === 0;
    const notes = recorder ? recorder.takeAll(focused !== 0 ? null : atPoint, withPress) : [];
    const elements = [];
    const place = element => {
      if (!element || !element.isConnected || element.ownerDocument !== document) return -1;
      elements.push(element);
      return elements.length - 1;
    };
    const unsteady = element => stateWithChanges(element).unsteady;
    const changes = notes.map(note => note.notRecorded !== undefined ?
                                  {position: -1, kind: '', notRecorded: note.notRecorded,
                                   time: note.time} :
                                  note.kind === KIND_SELECT ?
                                  {position: place(note.element), kind: KIND_SELECT, index: note.index,
                                   unsteady: unsteady(note.element), time: note.time} :
                                  {position: place(note.element), kind: note.kind, value: note.value,
                                   unsteady: unsteady(note.element), time: note.time});
    const header = {status: STATUS_OK, changes};
    if (inner) {
      header.frame = inner;
    } else if (pressed !== 0) {
      header.pressed = {position: place(atPoint), ...stateWithChanges(atPoint)};
      header.box = atPoint ? boxOf(atPoint) : null;
    }
    const focusFrame = withPress ? frameStepOf(document.activeElement) : null;
    if (focusFrame) header.focusFrame = focusFrame;
    if (describe.length > 0) header.described = describedFrames();
    if (forms === 1) {
      header.ranks = elements.flatMap((element, at) =>
        rankedForms(element, at, changesOf(stateWithChanges(element).unsteady)));
    }
    keepList(elements);
    header.count = elements.length;
    return answerWithTexts(header, elements.flatMap(readEight));
  },
  // The ranks of the forms of a line for the element at `position` of the list, with the changes
  // `changed` and `hover` (see rankedForms).
  rankForms() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const elements = listOfOperation();
    if (!elements) return {status: STATUS_GONE};
    const element = elements[position];
    const ranks = element ? rankedForms(element, position, {changed, hover}) : [];
    return {status: STATUS_OK, count: elements.length, ranks};
  },
  // Drops the changes noted so far.
  forgetChanges() {
    if (globalThis.velmoraRecorder) globalThis.velmoraRecorder.clear();
    return {status: STATUS_OK};
  },
  ping() {
    return {status: STATUS_OK};
  },
  // Where the viewport of this window's frame at `index` lies in this window's viewport
  // ("viewport", see frameViewportOf); without it when no frame or iframe element holds it.
  frameViewport() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const element = frameElementAt(index);
    return element ? {status: STATUS_OK, viewport: frameViewportOf(element)} : {status: STATUS_OK};
  },
  // How many keys the document has seen released (see keysReleased above).
  // In the top document: posts the token `value` to the frame whose path, from the top down, is
  // `describe` (see frame_channel.js).
  postFocus() {
    const posted = globalThis.velmoraPostFocus(describe.map(Number), value);
    return {status: posted ? STATUS_OK : STATUS_GONE};
  },
  // In a frame: whether the focus asked for under the token `value` was given, as "acted".
  awaitFocus() {
    return globalThis.velmoraAwaitFocus(value).then(
        focused => ({status: STATUS_OK, acted: focused ? STATUS_OK : STATUS_NOT_FOCUSABLE}));
  },
  keysReleased() {
    return {status: STATUS_OK, count: keysReleased};
  },
  read() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const elements = listOfOperation();
    if (!elements) return {status: STATUS_GONE};
    return answerWithTexts({status: STATUS_OK}, readTexts(elements, name, positionList()));
  },
  // A whole search and its action: the element that `conditions` and `ordinal` name, searched
  // among the candidates of the condition at narrowAt (see candidatesOf) or among all elements,
  // kept as the operation's list alone (at position 0; "position" -1 when none meets them), with
  // its box and its eight properties, read before `then`, one of the actions, is done to it; the
  // action's outcome is the answer's "acted".
  findAndAct() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const element = findMatch(searchCandidates(), conditionTests());
    keepList(element ? [element] : []);
    if (!element) return {status: STATUS_OK, position: -1};
    const header = {status: STATUS_OK, position: 0, box: boxOf(element)};
    const texts = readEight(element);
    if (Object.hasOwn(actions, then)) header.acted = actOn(actions[then], element);
    return answerWithTexts(withActionFollowUp(header, element), texts);
  },
  // The rank of the element at `position` of the operation's list among the elements that meet
  // `conditions`, in the search's order, and whether one after it meets them (see rankAmong).
  rank() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const elements = listOfOperation();
    if (!elements) return {status: STATUS_GONE};
    return {status: STATUS_OK, ...rankInSearch(elements[position], conditions, narrowAt, trim === 1)};
  },
  // With `then` one of the actions, the element's eight properties are read before it is done,
  // and it is done only when they still hold the texts `seen`: its outcome is the answer's
  // "acted".
  readAll() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const elements = listOfOperation();
    if (!elements) return {status: STATUS_GONE};
    const texts = readEight(elements[position]);
    const header = {status: STATUS_OK, box: boxOf(elements[position])};
    if (Object.hasOwn(actions, then)) {
      header.acted = stillAsSeen(texts) ? act(actions[then]).status : STATUS_CHANGED;
    }
    return answerWithTexts(withActionFollowUp(header, elements[position]), texts);
  },
};

// One call: its parameters, then its operation. A click may have made the page schedule a
// navigation (a script that sets its location), which the page starts in a task of its own: the
// answer of a click comes after one more task, so that the view is asked for that navigation
// before the answer arrives, and the bridge waits for the load to begin.
return function(call) {
  takeParameters(call);
  focusToken = null;
  const answer =
      Object.hasOwn(operations, operation) ? operations[operation]() : {status: STATUS_FAILED};
  if (answer instanceof Promise) return answer.then(JSON.stringify);
  const text = typeof answer === 'string' ? answer : JSON.stringify(answer);
  if (then !== ACTION_CLICK) return text;
  return new Promise(resolve => setTimeout(() => resolve(text), 0));
};
