// What a command for an element starts from (a choice, a value or a text), what the page changed
// of the element while the user watched (page_changes.js), and whether its texts are still those
// that the engine saw.
// uses: texts

// The kinds of input whose value a line of text sets (a password stays out of the command line).
const TEXT_INPUT_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'number']);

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

// What a command for element starts from (see stateOf), with what the page changed of it
// ("unsteady", see page_changes.js).
function stateWithChanges(element) {
  if (!element) return {kind: ''};
  const watcher = globalThis.velmoraPageChanges;
  return {...stateOf(element), ...(watcher ? {unsteady: watcher.of(element)} : {})};
}

// What the page changed of element, as the engine keeps it (see ChangesOf of
// browser/bridge_codec.cc): none without the watcher.
function changesOf(unsteady) {
  if (!unsteady) return {changed: [], hover: []};
  return {changed: unsteady.changed.filter(name => PROPERTIES.includes(name)),
          hover: unsteady.hover.filter(word => word !== '').slice(0, MAX_HOVER_WORDS)};
}

// Whether texts, an element's texts as readAllTexts gives them, still hold the texts of `seen`.
// Those came back from the engine as UTF-8, where a lone surrogate half became U+FFFD.
function stillAsSeen(texts) {
  for (let i = 0; i + 1 < seen.length; i += 2) {
    const at = PROPERTIES.indexOf(seen[i]);
    if (at !== -1 && texts[at].toWellFormed() !== seen[i + 1]) return false;
  }
  return true;
}
