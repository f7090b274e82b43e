// This half of the wire form (browser/bridge_codec.h): the positions that a call carries, and an
// answer with its texts, in the table form or joined by NUL.
// uses: (none)

// The positions of `positions`, read character by character: a page's worth of runs would
// otherwise take many small texts and arrays.
function positionList() {
  const ZERO = 48, NINE = 57, PLUS = 43, MINUS = 45, COMMA = 44;
  const list = [];
  let number = 0, sign = 1, digits = false;
  let first = null;  // the run's first position, once its "+" is read
  for (let i = 0; i <= positions.length; ++i) {
    const c = i < positions.length ? positions.charCodeAt(i) : COMMA;
    if (c >= ZERO && c <= NINE) {
      number = number * 10 + (c - ZERO);
      digits = true;
    } else if (c === MINUS) {
      sign = -1;
    } else if (c === PLUS) {
      first = sign * number;
      number = 0;
      sign = 1;
    } else if (c === COMMA) {
      if (digits) {
        const start = first === null ? sign * number : first;
        const last = first === null ? start : start + number;
        for (let p = start; p <= last; ++p) list.push(p);
      }
      number = 0;
      sign = 1;
      digits = false;
      first = null;
    }
  }
  return list;
}

// Whether texts can travel joined by NUL.
function joinable(texts, joined) {
  if (!joined.isWellFormed()) return false;
  for (const text of texts) {
    if (text.includes('\0')) return false;
  }
  return true;
}

// The table form of texts (see operations.js), or null when it would not pay: many elements
// share a class or a tag name, and their text then travels once. It is given up as soon as more
// than about half the texts seen are new, or there are more than two digits can number.
function tableForm(header, texts) {
  const places = new Map();
  const place = new Int32Array(texts.length);
  let last;  // neighbours often share their text: that needs no look-up
  let lastPlace = -1;
  for (let i = 0; i < texts.length; ++i) {
    const text = texts[i];
    if (text !== last) {
      let p = places.get(text);
      if (p === undefined) {
        if (places.size === DIGITS * DIGITS || places.size > 16 + i / 2) return null;
        p = places.size;
        places.set(text, p);
      }
      last = text;
      lastPlace = p;
    }
    place[i] = lastPlace;
  }
  const table = Array.from(places.keys());
  const joined = table.join('\0');
  if (!joinable(table, joined)) return null;
  const width = table.length > DIGITS ? 2 : 1;
  const codes = new Uint8Array(texts.length * width);
  if (width === 1) {
    for (let i = 0; i < texts.length; ++i) codes[i] = FIRST_DIGIT + place[i];
  } else {
    for (let i = 0; i < texts.length; ++i) {
      codes[2 * i] = FIRST_DIGIT + Math.floor(place[i] / DIGITS);
      codes[2 * i + 1] = FIRST_DIGIT + place[i] % DIGITS;
    }
  }
  return JSON.stringify({...header, table: table.length, width}) + '\n' + joined + '\0' +
      new TextDecoder().decode(codes);
}

// The answer text of header with texts (see operations.js).
function answerWithTexts(header, texts) {
  if (texts.length >= 64) {
    const answer = tableForm(header, texts);
    if (answer !== null) return answer;
  }
  const joined = texts.join('\0');
  if (joinable(texts, joined)) return JSON.stringify(header) + '\n' + joined;
  return JSON.stringify({...header, texts});
}
