// The actions that a call does to an element (click, choose an option, set or fill a text, focus,
// enter a frame), each answering with its status.
// uses: document, boxes, changes, frames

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

// The token of a focus refused in this call for want of a user gesture (see ACTION_FOCUS).
let focusToken = null;

// After the action `then` on element: the frame that a frame element chosen names is the
// answer's "frame", the token of a focus asked for again its "focusToken", and the box of an
// element revealed is where it shows once scrolled.
function withActionFollowUp(header, element) {
  if (then === ACTION_REVEAL && header.acted === STATUS_OK) header.box = boxOf(element);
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
  // The element in view for the pointer: scrolled to the middle of the view when no part of it
  // shows there.
  [ACTION_REVEAL](element) {
    if (boxOf(element) === null) element.scrollIntoView({block: 'center', inline: 'center'});
    return STATUS_OK;
  },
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
