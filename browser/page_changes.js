// The watcher of the page's own changes, kept with the bridge in every document of the view, in
// the bridge's isolated script world: what the page changed while the user watched, so that a
// proposed or recorded command does not lean on it. For each element it notes when each of the
// properties last changed, and which words of its class came with the pointer's arrival
// (hover states: words added within a moment after a pointerover or mouseover of the element, of
// an element inside it or of an ancestor). It keeps the elements only as keys of weak maps, and
// no page text but those class words. The bridge's answers at a point and of the user's changes
// carry what it noted of their elements (velmoraPageChanges.of).
(() => {
  if (globalThis.velmoraPageChanges) return;
  // A property changed within this many milliseconds counts as changing.
  const RECENT_MS = 5000;
  // A class word added within this many milliseconds after the pointer came counts as its.
  const HOVER_MS = 500;
  // The properties that a change of an element's content, or of its markup, changes.
  const CONTENT = ['innerText', 'outerText', 'innerHTML', 'outerHTML'];
  const MARKUP = ['innerHTML', 'outerHTML'];
  const ATTRIBUTE_PROPERTIES = {id: 'id', class: 'className', title: 'title'};

  const changedAt = new WeakMap();    // element -> Map(property name -> time of its last change)
  const hoverWords = new WeakMap();   // element -> Set of class words
  let arrival = {time: -Infinity, target: null};  // the pointer's last pointerover or mouseover

  const now = () => performance.now();

  function note(element, names, time) {
    let times = changedAt.get(element);
    if (!times) changedAt.set(element, times = new Map());
    for (const name of names) times.set(name, time);
  }

  // element and its ancestors, up to the first that this batch of records noted already.
  function noteUpwards(element, names, time, noted) {
    for (let e = element; e && !noted.has(e); e = e.parentElement) {
      noted.add(e);
      note(e, names, time);
    }
  }

  const words = text => new Set((text || '').split(/[ \t\n\f\r]+/).filter(word => word !== ''));

  // Whether the pointer came, a moment ago, over element, into it, or over one of its ancestors.
  function pointerJustCame(element, time) {
    const target = arrival.target;
    return time - arrival.time <= HOVER_MS && target instanceof Node &&
        (element.contains(target) || target.contains(element));
  }

  // Whether a change of element's class, from oldText, was the pointer's alone: words that came
  // with it are kept as hover words; those that leave with it were hover words before.
  function classChangeOfPointer(element, oldText, time) {
    const before = words(oldText), after = words(element.getAttribute('class'));
    const added = [...after].filter(word => !before.has(word));
    const removed = [...before].filter(word => !after.has(word));
    let known = hoverWords.get(element);
    if (added.length > 0 && pointerJustCame(element, time)) {
      if (!known) hoverWords.set(element, known = new Set());
      for (const word of added) known.add(word);
    }
    return known !== undefined && [...added, ...removed].every(word => known.has(word));
  }

  function noteRecords(records) {
    const time = now();
    const content = new Set(), markup = new Set();
    for (const record of records) {
      const target = record.target;
      const element = target instanceof Element ? target : target.parentElement;
      if (!element) continue;
      if (record.type !== 'attributes') {
        noteUpwards(element, CONTENT, time, content);
        continue;
      }
      const name = record.attributeName;
      const isPointers = name === 'class' && classChangeOfPointer(element, record.oldValue, time);
      if (Object.hasOwn(ATTRIBUTE_PROPERTIES, name) && !isPointers) {
        note(element, [ATTRIBUTE_PROPERTIES[name]], time);
      }
      note(element, ['outerHTML'], time);
      noteUpwards(element.parentElement, MARKUP, time, markup);
    }
  }

  function watch() {
    new MutationObserver(noteRecords).observe(document, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeOldValue: true,
    });
  }
  // What the parser builds is the page as it comes, not a change.
  if (document.readyState === 'loading') {
    addEventListener('DOMContentLoaded', watch, {once: true, capture: true});
  } else {
    watch();
  }
  for (const type of ['pointerover', 'mouseover']) {
    addEventListener(type, event => {
      arrival = {time: now(), target: event.target};
    }, true);
  }

  globalThis.velmoraPageChanges = {
    // The properties of element that changed within RECENT_MS, and the hover words that its
    // class holds now.
    of(element) {
      const time = now();
      const times = changedAt.get(element);
      const changed = times ? [...times].filter(([, at]) => time - at <= RECENT_MS).map(([n]) => n) :
                              [];
      const known = hoverWords.get(element);
      const present = words(element.getAttribute('class'));
      const hover = known ? [...known].filter(word => present.has(word)) : [];
      return {changed, hover};
    },
  };
})();
