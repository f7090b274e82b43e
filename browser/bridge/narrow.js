// The candidates of one condition, found by the document's own lookups (by id, class or title) in
// the search's order: a search narrowed by them tests only those elements.
// uses: document, shadow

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
