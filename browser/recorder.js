// The recorder's listener, kept with the bridge in every document of the view, in the bridge's
// isolated script world: the page neither sees it nor can reach it, and the events reach the
// page as they would without it (nothing is stopped or changed). It notes the user's changes
// that no click shows, in the order the page fires them: a choice in a selection list and the
// value of a text input once the input fires its change. Each note keeps the element itself,
// never its text as script, and tells the view with a message that carries no page text; the
// bridge's "takeChanges" takes all the notes at once (velmoraRecorder.takeAll). A password
// field's value never leaves the page: its note holds the variable ${password} instead, also for a
// field that was a password field at any time since the document loaded or the field took the
// focus (a page may show the typed password as plain text).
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
  const knownValue = input => known.has(input) ? known.get(input) : input.defaultValue;
  const notedValue = input => wasPassword.has(input) ? PASSWORD_VALUE : input.value;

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

  function note(entry) {
    notes.push(entry);
    if (notes.length > MAX_NOTES) notes.shift();
    try {
      window.webkit.messageHandlers.velmoraRecorder.postMessage(0);
    } catch (e) {
      // A view without the handler has no recorder to tell.
    }
  }

  addEventListener('focusin', event => {
    const target = event.target;
    rememberPassword(target);
    if (isTextInput(target) && !known.has(target)) known.set(target, target.value);
  }, true);

  // A change that the page's own script dispatches is not the user's.
  addEventListener('change', event => {
    if (!event.isTrusted) return;
    const target = event.target;
    if (target instanceof HTMLSelectElement) {
      note({element: target, kind: 'select', index: target.selectedIndex});
    } else if (isTextInput(target) && knownValue(target) !== target.value) {
      known.set(target, target.value);
      note({element: target, kind: 'text', value: notedValue(target)});
    }
  }, true);

  globalThis.velmoraRecorder = {
    // The notes, oldest first, which are then dropped. With pressed (the element under a press, or
    // null), a text input that has the focus and a value not yet noted comes after the notes,
    // unless the press is on it: the press takes the focus away, and the input fires its change
    // only after that.
    takeAll(pressed, withPress) {
      const taken = notes.splice(0, notes.length);
      const focused = document.activeElement;
      if (withPress && isTextInput(focused) && focused !== pressed &&
          knownValue(focused) !== focused.value) {
        known.set(focused, focused.value);
        taken.push({element: focused, kind: 'text', value: notedValue(focused)});
      }
      return taken;
    },
    // Drops the notes made before the recorder was switched on.
    clear() {
      notes.length = 0;
    },
  };
})();
