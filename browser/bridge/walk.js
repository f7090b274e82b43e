// The document's elements in the search's order, as one list or walked one by one, and the lists
// that an operation keeps: whole, or its first elements until the rest are asked for.
// uses: document, shadow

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
