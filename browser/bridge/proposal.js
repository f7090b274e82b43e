// The forms of a line for an element, by the rules of engine/propose_command.cc, each ranked among
// the elements that meet it.
// uses: narrow, texts, matcher

// The forms of a line for an element, built by the rules of engine/propose_command.cc (FormsFor
// and the functions it calls, which browser/world_matcher_browser_test.cc holds this copy to):
// each form is a list of conditions [property, operator, value]. The element's texts are those
// the engine has: cut as every read cuts them, a lone surrogate half as U+FFFD. Lengths are
// counted in bytes of UTF-8, as the engine counts them.

function utf8Bytes(codePoint) {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

function utf8Length(text) {
  let bytes = 0;
  for (const c of text) bytes += utf8Bytes(c.codePointAt(0));
  return bytes;
}

// The first characters of text that take at most max bytes.
function cutToBytes(text, max) {
  let bytes = 0, i = 0;
  while (i < text.length) {
    const codePoint = text.codePointAt(i);
    bytes += utf8Bytes(codePoint);
    if (bytes > max) break;
    i += codePoint >= 0x10000 ? 2 : 1;
  }
  return text.slice(0, i);
}

const isLineBreak = c => c === '\n' || c === '\r';
const isFigure = c => c >= '0' && c <= '9';
const isClassBlank = c => c === ' ' || c === '\t' || c === '\n' || c === '\f' || c === '\r';

function fitsInValue(text) {
  return !text.includes(JOINER) && !/[\r\n]/.test(text) && utf8Length(text) <= MAX_VALUE_BYTES;
}

// The longest piece of text between its joiners and line breaks (and, with figuresBreak, its
// figures), trimmed and cut to a value's length; the first of the longest.
function longestPiece(text, figuresBreak = false) {
  let longest = '', longestBytes = 0, start = 0;
  for (let i = 0; i <= text.length;) {
    let breakSize = 0;
    if (i === text.length || isLineBreak(text[i]) || (figuresBreak && isFigure(text[i]))) {
      breakSize = 1;
    } else if (text.startsWith(JOINER, i)) {
      breakSize = JOINER.length;
    }
    if (breakSize === 0) {
      ++i;
      continue;
    }
    const piece = trimBlanks(cutToBytes(trimBlanks(text.slice(start, i)), MAX_VALUE_BYTES));
    const bytes = utf8Length(piece);
    if (bytes > longestBytes) {
      longest = piece;
      longestBytes = bytes;
    }
    i += breakSize;
    start = i;
  }
  return longest;
}

// The longest run of the class text's words that holds none of the hover words, as it stands in
// the text.
function longestRunWithout(text, hover) {
  let longest = '', longestBytes = 0, runStart = -1, runEnd = 0;
  const endRun = () => {
    if (runStart >= 0) {
      const run = text.slice(runStart, runEnd);
      const bytes = utf8Length(run);
      if (bytes > longestBytes) {
        longest = run;
        longestBytes = bytes;
      }
    }
    runStart = -1;
  };
  for (let i = 0; i < text.length;) {
    if (isClassBlank(text[i])) {
      ++i;
      continue;
    }
    let end = i;
    while (end < text.length && !isClassBlank(text[end])) ++end;
    if (hover.includes(text.slice(i, end))) {
      endRun();
    } else {
      if (runStart < 0) runStart = i;
      runEnd = end;
    }
    i = end;
  }
  endRun();
  return longest;
}

function haveCondition(property, piece) {
  return piece === '' ? null : [property, OP_HAVE, piece];
}

// The condition that tests property against the element's text of it (see ConditionOn of
// engine/propose_command.cc), or null.
function conditionOn(property, text, trimmedSearch, changes) {
  if (changes.changed.includes(property)) return null;
  const value = trimBlanks(text);
  if (value === '') return null;
  if (property === 'className' && changes.hover.length > 0) {
    return haveCondition(property, longestPiece(longestRunWithout(value, changes.hover)));
  }
  if (SHOWN_TEXTS.includes(property) && [...value].some(isFigure)) {
    return haveCondition(property, longestPiece(value, true));
  }
  if (fitsInValue(value) && (trimmedSearch || value === text)) return [property, OP_EQUAL, value];
  return haveCondition(property, longestPiece(value));
}

// The conditions of each form for the element of texts (its texts, in the engine's order), those
// whose first condition it has, without repeats.
function formsFor(texts, changes, trimmedSearch) {
  const textOf = property => texts[PROPERTIES.indexOf(property)];
  const forms = [], seenForms = new Set();
  for (const [first, second] of FORMS) {
    const firstCondition = conditionOn(first, textOf(first), trimmedSearch, changes);
    if (firstCondition === null) continue;
    const form = [firstCondition];
    const secondCondition =
        second === undefined ? null : conditionOn(second, textOf(second), trimmedSearch, changes);
    if (secondCondition !== null) form.push(secondCondition);
    const key = JSON.stringify(form);
    if (seenForms.has(key)) continue;
    seenForms.add(key);
    forms.push(form);
  }
  return forms;
}

// The condition of form that a search narrows by (see CanNarrowBy of engine/find_element.cc), or
// -1: a narrowing that could leave out an element that meets it would change the rank.
function narrowingOf(form) {
  return form.findIndex(([property, op, wanted]) =>
    Object.hasOwn(ATTRIBUTES, property) && (op === OP_EQUAL || op === OP_HAVE) && wanted !== '' &&
    !wanted.includes('\0') && !wanted.includes('\uFFFD'));
}

// Whether a form finds the same elements in the trimmed and the untrimmed search.
function findsTheSameTrimmedOrNot(form) {
  return form.every(([property, op]) => op === OP_HAVE || property === 'tagName');
}

function haveInsteadOfEqual(form) {
  return form.map(([property, op, wanted]) => [property, op === OP_EQUAL ? OP_HAVE : op, wanted]);
}

// Whether the engine can write the form as a line: a value that ends in "AND" before another
// condition would end at that "AND", and the engine passes such a form over unranked.
function writable(form) {
  return form.slice(0, -1).every(([, , wanted]) => !wanted.endsWith(JOINER.trimEnd()));
}

// The element's ranks among the matches of each of its forms, in the searches that the engine asks
// for (see RankForm and CommandFor of engine/propose_command.cc): each
// {position, conditions, trim, rank, followed}. The forms after a writable one that finds the
// element alone are not ranked: the engine takes that one.
function rankedForms(element, position, changes) {
  const texts = readAllTexts(element).map(text => text.toWellFormed());
  const ranks = [];
  const rankIn = (form, trimmed) => {
    const triples = form.flat();
    const ranked = rankInSearch(element, triples, narrowingOf(form), trimmed);
    ranks.push({position, conditions: triples, trim: trimmed ? 1 : 0, ...ranked});
    return ranked;
  };
  for (const form of formsFor(texts, changes, formsTrim === 1)) {
    const {rank, followed} = rankForm(form, rankIn);
    if (rank === 0 && !followed && writable(form)) break;
  }
  return ranks;
}

// The form's rank in the first search; when the untrimmed search ranks it otherwise, that of the
// form with "have" in place of "=" in the untrimmed search.
function rankForm(form, rankIn) {
  const first = rankIn(form, formsTrim === 1);
  if (first.rank < 0 || formsBoth !== 1 || findsTheSameTrimmedOrNot(form)) return first;
  const untrimmed = rankIn(form, false);
  if (untrimmed.rank === first.rank) {
    return {rank: first.rank, followed: first.followed || untrimmed.followed};
  }
  return rankIn(haveInsteadOfEqual(form), false);
}
