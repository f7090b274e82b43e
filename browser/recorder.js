// The recorder's listener, kept with the bridge in every document of the view (the top one and
// those of its frames, of any origin), in the bridge's isolated script world: the page neither
// sees it nor can reach it, and the events reach the page as they would without it (nothing is
// stopped or changed). It notes the user's changes that no click shows, in the order the page
// fires them: a choice in a selection list and the text of a text field once the field fires its
// change (an editable element, which fires none, once it loses the focus); and what the user
// does that no line can carry (a drag, a key that no line presses), with what it was. Each note
// keeps the element itself, never its text as script, and tells the view with a message that
// carries no page text, only the frame's place; the bridge's "takeChanges" takes all the notes of
// a document at once (velmoraRecorder.takeAll). Enter and Tab are the window's to record, before
// the page sees them. A password field's value never leaves the page: its note holds the
// variable ${password} instead, also for a field that was a password field at any time since the
// document loaded or the field took the focus (a page may show the typed password as plain text).
(() => {
  if (globalThis.velmoraRecorder) return;
  // Notes that nobody takes are dropped, the oldest first.
  const MAX_NOTES = 100;
  const TEXT_INPUT_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'number']);
  const notes = [];
  // For each text input, the value that was last noted for it, or that it had when it took the
  // focus: a change event that brings the same value again was taken already, at a press.
  const known = new WeakMap();
  const PASSWORD_VALUE = '${password}';
  const wasPassword = new WeakSet();

  const isTextInput = element => element instanceof HTMLInputElement &&
      (TEXT_INPUT_TYPES.has(element.type) || element.type === 'password' ||
       wasPassword.has(element));
  // A text area, or an editable element's editing host: "fill" puts text into them.
  const isFillField = element => element instanceof HTMLTextAreaElement ||
      (element instanceof HTMLElement && element.isContentEditable &&
       !(element.parentElement && element.parentElement.isContentEditable));
  const isTextField = element => isTextInput(element) || isFillField(element);
  const textOf = field => field instanceof HTMLElement && field.isContentEditable ?
      field.innerText : field.value;
  const knownValue = field => known.has(field) ? known.get(field) :
      field.isContentEditable                  ? '' :
                                                 field.defaultValue;
  const notedValue = field => wasPassword.has(field) ? PASSWORD_VALUE : textOf(field);
  const kindOf = field => isFillField(field) ? 'fill' : 'text';
  // The note of field's text, once it is another than the one noted last.
  function noteText(field) {
    if (knownValue(field) === textOf(field)) return null;
    known.set(field, textOf(field));
    return {element: field, kind: kindOf(field), value: notedValue(field), time: noteTime()};
  }

  function rememberPassword(element) {
    if (element instanceof HTMLInputElement && element.type === 'password') wasPassword.add(element);
  }
  // A field whose type changes away from password is remembered with its old type.
  new MutationObserver(records => {
    for (const record of records) {
      if (record.oldValue !== null && record.oldValue.toLowerCase() === 'password') {
        wasPassword.add(record.target);
      }
      rememberPassword(record.target);
    }
  }).observe(document, {attributes: true, attributeFilter: ['type'], attributeOldValue: true,
                        subtree: true});
  addEventListener('DOMContentLoaded', () => {
    for (const input of document.querySelectorAll('input')) rememberPassword(input);
  }, true);

  // When a note is made, comparable between the documents of every frame.
  const noteTime = () => performance.timeOrigin + performance.now();
  // The message names the document's frame (see velmoraFramePath, frame_channel.js), so that the
  // view asks only the frames that hold notes.
  function note(entry) {
    notes.push({...entry, time: noteTime()});
    if (notes.length > MAX_NOTES) notes.shift();
    try {
      window.webkit.messageHandlers.velmoraRecorder.postMessage(globalThis.velmoraFramePath());
    } catch (e) {
      // A view without the handler has no recorder to tell.
    }
  }

  addEventListener('focusin', event => {
    const target = event.target;
    rememberPassword(target);
    if (isTextField(target) && !known.has(target)) known.set(target, textOf(target));
  }, true);

  // A change that the page's own script dispatches is not the user's.
  addEventListener('change', event => {
    if (!event.isTrusted) return;
    const target = event.target;
    if (target instanceof HTMLSelectElement) {
      note({element: target, kind: 'select', index: target.selectedIndex});
    } else if (isTextField(target)) {
      const typed = noteText(target);
      if (typed) note(typed);
    }
  }, true);

  // An editable element fires no change: its text is done when it loses the focus.
  addEventListener('focusout', event => {
    const target = event.target;
    if (!event.isTrusted || !isFillField(target) || !target.isContentEditable) return;
    const typed = noteText(target);
    if (typed) note(typed);
  }, true);

  // Keys that only hold others down, and the keys of typing into a text field, need no line.
  const MODIFIER_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock',
                                 'NumLock', 'Dead', 'Process', 'Unidentified']);
  const keyName = event => (event.ctrlKey ? 'Ctrl+' : '') + (event.altKey ? 'Alt+' : '') +
      (event.metaKey ? 'Meta+' : '') + (event.key === ' ' ? 'Space' : event.key);
  addEventListener('keydown', event => {
    const key = event.key;
    if (!event.isTrusted || event.isComposing || MODIFIER_KEYS.has(key) || key === 'Enter' ||
        key === 'Tab') {
      return;
    }
    if (isTextField(event.target) && key !== 'Escape') return;
    note({notRecorded: 'key ' + keyName(event)});
  }, true);
  addEventListener('dragstart', event => {
    if (event.isTrusted) note({notRecorded: 'a drag'});
  }, true);

  globalThis.velmoraRecorder = {
    // The notes, oldest first, which are then dropped. With pressed (the element under a press, or
    // null), a text field that has the focus and a text not yet noted comes after the notes,
    // unless the press is on it: the press takes the focus away, and the input fires its change
    // only after that.
    takeAll(pressed, withPress) {
      const taken = notes.splice(0, notes.length);
      const focused = document.activeElement;
      if (withPress && isTextField(focused) && focused !== pressed) {
        const typed = noteText(focused);
        if (typed) taken.push(typed);
      }
      return taken;
    },
    // Drops the notes made before the recorder was switched on.
    clear() {
      notes.length = 0;
    },
  };
})();
