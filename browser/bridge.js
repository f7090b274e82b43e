// The page bridge's script: the body of the async function that CPageBridge calls in its own
// isolated script world, so that nothing the page does to its globals (Array, JSON, the DOM
// prototypes) reaches it. Its parameters are the call's arguments, all passed as values:
//   operation    what to do, one of the names in `operations` below
//   operationId  the number of the operation whose element list the call works on
//   positions    positions in that list: runs "first" or "first+more", joined by ","
//   position     one position in that list
//   name         a property name; value: a text; index: an option number; x, y: a point
// It answers with a JSON text {"status": "ok" | "noDocument" | "gone" | "wrongKind" |
// "failed", ...}.
'use strict';

const LIST_KEY = 'velmoraOperation';

// An HTML document, or an XHTML one (an XML document whose root is the HTML root element).
function hasHtmlDocument() {
  return document instanceof HTMLDocument || document.documentElement instanceof HTMLHtmlElement;
}

// Keeps elements as the list of this call's operation in the world's global object, with the
// document it came from, so that a list outlives neither its operation nor its page.
function keepList(elements) {
  globalThis[LIST_KEY] = {id: operationId, document, elements};
}

function listOfOperation() {
  const kept = globalThis[LIST_KEY];
  if (!kept || kept.id !== operationId || kept.document !== document) return null;
  return kept.elements;
}

function textOrEmpty(value) {
  return typeof value === 'string' ? value : '';
}

// The eight properties; the class of an element whose className is no text (SVG) is read from
// its class attribute.
const readers = {
  id: element => element.id,
  className: element =>
      typeof element.className === 'string' ? element.className : element.getAttribute('class'),
  title: element => element.title,
  tagName: element => element.tagName,
  innerText: element => element.innerText,
  outerText: element => element.outerText,
  innerHTML: element => element.innerHTML,
  outerHTML: element => element.outerHTML,
};

function read(element, propertyName) {
  if (!element || !Object.hasOwn(readers, propertyName)) return '';
  try {
    return textOrEmpty(readers[propertyName](element));
  } catch (e) {
    return '';
  }
}

function positionList() {
  const list = [];
  for (const run of positions.split(',')) {
    if (run === '') continue;
    const [first, more = 0] = run.split('+').map(Number);
    for (let p = first; p <= first + more; ++p) list.push(p);
  }
  return list;
}

// Runs action on the element at `position` of the operation's list.
function act(action) {
  if (!hasHtmlDocument()) return {status: 'noDocument'};
  const elements = listOfOperation();
  if (!elements) return {status: 'gone'};
  const element = elements[position];
  if (!element) return {status: 'failed'};
  try {
    return {status: action(element)};
  } catch (e) {
    return {status: 'failed'};
  }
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
  return 'ok';
}

const operations = {
  begin() {
    if (!hasHtmlDocument()) return {status: 'noDocument'};
    const elements = Array.from(document.getElementsByTagName('*'));
    keepList(elements);
    return {status: 'ok', count: elements.length};
  },
  point() {
    if (!hasHtmlDocument()) return {status: 'noDocument'};
    const element = document.elementFromPoint(x, y);
    keepList(element ? [element] : []);
    return {status: 'ok', found: !!element};
  },
  end() {
    if (listOfOperation()) delete globalThis[LIST_KEY];
    return {status: 'ok'};
  },
  read() {
    if (!hasHtmlDocument()) return {status: 'noDocument'};
    const elements = listOfOperation();
    if (!elements) return {status: 'gone'};
    return {status: 'ok', texts: positionList().map(p => read(elements[p], name))};
  },
  readAll() {
    if (!hasHtmlDocument()) return {status: 'noDocument'};
    const elements = listOfOperation();
    if (!elements) return {status: 'gone'};
    return {status: 'ok', texts: Object.keys(readers).map(n => read(elements[position], n))};
  },
  click() {
    return act(click);
  },
  select() {
    return act(element => {
      if (!(element instanceof HTMLSelectElement)) return 'wrongKind';
      element.selectedIndex = index;
      return 'ok';
    });
  },
  setValue() {
    return act(element => {
      if (!(element instanceof HTMLInputElement)) return 'wrongKind';
      element.value = value;
      return 'ok';
    });
  },
};

return JSON.stringify(
    Object.hasOwn(operations, operation) ? operations[operation]() : {status: 'failed'});
