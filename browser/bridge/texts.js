// The property texts of an element: as an answer carries them (cut to MAX_TEXT_BYTES) and
// whole, as a condition tests them.
// uses: (none)

// The text of value (empty when it is none), cut to MAX_TEXT_BYTES (a page's element may hold
// many megabytes of text); encodeInto writes whole
// characters only, so the cut falls between two.
function textOrEmpty(value) {
  if (typeof value !== 'string') return '';
  if (value.length <= MAX_TEXT_BYTES / 3) return value;
  const {read} = new TextEncoder().encodeInto(value, new Uint8Array(MAX_TEXT_BYTES));
  return read < value.length ? value.slice(0, read) : value;
}

// The properties; the class of an element whose className is no text (SVG) is read from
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
  // A field's current value (a list's is its chosen option's); a list item's or a button's
  // value is no field's.
  value: element => (element instanceof HTMLInputElement || element instanceof HTMLSelectElement ||
                     element instanceof HTMLTextAreaElement) ?
      element.value :
      '',
};

// The named property of the elements at the positions of list, in order, or of all elements
// from position `from` on when list is null: empty for a name that is none of the properties, a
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

// The texts of element, in the order of PROPERTIES, cut as an answer carries them.
function readAllTexts(element) {
  return PROPERTIES.map(n => readTexts([element], n, null)[0]);
}
