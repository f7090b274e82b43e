// The engine's search in the world: the tests of a line's conditions, the element that a search
// finds, and an element's rank among the elements that meet the conditions.
// uses: walk, narrow, texts

// The engine's tests of the operators. A text and a value of valid UTF-8 compare alike as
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
// of an element. An operator that is none of the operators always holds, and a property that is none
// of the properties reads as the empty text. The engine sees a lone surrogate half of a text as U+FFFD;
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
