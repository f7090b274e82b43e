// The operations of the page bridge and the function that each call runs: the last of the
// bridge's modules, which ends the script.
// uses: document, walk, narrow, texts, boxes, matcher, proposal, changes, frames, wire, actions
//
// The page bridge's script: the body of a function, in strict mode, that each document runs once,
// in CPageBridge's own isolated script world, so that nothing the page does to its globals
// (Array, JSON, the DOM prototypes) reaches it; it returns the function that each call of
// CPageBridge calls. The body is BridgeScriptPrelude() of browser/bridge_codec.h followed by the
// modules of browser/bridge/, joined in the order of modules.txt. The prelude defines the
// constants shared with the C++ half (DIGITS, FIRST_DIGIT, MAX_TEXT_BYTES; the names of the
// actions, ACTION_*, of the answers' statuses, STATUS_*, and of the element kinds, KIND_*;
// PROPERTIES, the property names in the engine's order) and the call's arguments, which
// takeParameters sets at each call, all passed as values (the members of one JSON text; one left
// out has its neutral value, '' or 0):
//   operation    what to do, one of the names in `operations` below
//   operationId  the number of the operation whose element list the call works on
//   positions    positions in that list: runs "first" or "first+more", joined by ","
//   position     one position in that list
//   name         a property name; value: a text; index: an option number, or a frame's index
//                in window.frames; x, y: a point
//   limit        how many elements a list's first read takes (all when negative)
//   then         an action that readAll does after its read
//   seen         property names and texts, one after the other: then is done only while the
//                element's texts of those properties are still these
//   press        1 when takeChanges is asked at a press at x, y; pressed: 1 when it also takes
//                the element there; focused: 1 when that element is the focused one instead;
//                away: 1 when the press (or the focus of a key) is in another document; blurred:
//                1 when this document does not hold the focus; describe: the indices, as texts,
//                of this window's frames whose frame elements takeChanges also describes (for
//                postFocus, those of a frame's path from the top down)
//   narrow, op   the property and operator of the condition that beginReading narrows by, with
//                `value` its value; trim: 1 when the search trims the texts it tests of blanks
//   conditions   a search's conditions: property, operator and value of each, one after the
//                other; ordinal: the matches that findAndAct passes over; narrowAt: the
//                condition it narrows by (-1 for none)
//   forms        1 when point, takeChanges or rankForms ranks the forms of a line for their
//                elements (see rankedForms): formsTrim 1 for the trimmed search first, formsBoth 1
//                for the untrimmed one too; rankForms takes the element's changes as `changed`
//                (property names) and `hover` (class words)
// It answers with a JSON text {"status": one of the STATUS_* names, ...}. Every property text is
// cut to its first MAX_TEXT_BYTES bytes of UTF-8, at a character's start. An answer that carries
// texts, one per element read, has them after that JSON text and a line break (JSON.stringify
// writes no raw line break), in the table form or joined by NUL, as browser/bridge_codec.h
// describes; texts that hold a NUL or a lone surrogate half themselves go in the JSON text
// instead, as the array "texts".

// The answer that places element in the list elements: the list's count and the element's
// position (-1 when the list does not hold it), with state; for an element of the list also its
// box and properties.
function placeInList(elements, element, state) {
  const position = element ? Array.prototype.indexOf.call(elements, element) : -1;
  const header = {status: STATUS_OK, count: elements.length, position, ...state};
  if (position < 0) return header;
  return answerWithTexts({...header, box: boxOf(element)}, readAllTexts(element));
}

// With `forms`, the element's forms are ranked too, unless it is a frame that the lookup goes on
// in.
function placeAtPoint(elements, element) {
  const state = {...stateWithChanges(element), ...(element ? frameAtPoint(element) : {})};
  if (forms === 1 && element && state.frame === undefined) {
    state.ranks = rankedForms(element, 0, changesOf(state.unsteady));
  }
  return placeInList(elements, element, state);
}

const operations = {
  begin() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    return {status: STATUS_OK, count: keepDocumentList().elements.length};
  },
  // begin, with the named property of every element; with `limit` not negative, the list holds
  // the first `limit` elements only until readRest takes the others. With `narrow`, the list
  // holds only the candidates of the condition `narrow` `op` `value` where the document's lookups
  // can tell them (see candidatesOf).
  beginReading() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const candidates = candidatesOf(narrow, op, value);
    const kept = candidates !== null ? keepHeadOfCandidates(candidates, limit) :
        limit < 0                    ? keepDocumentList() :
                                       keepHeadOfDocument(limit);
    return answerWithTexts(
        {status: STATUS_OK, count: kept.elements.length, more: kept.rest !== null},
        readTexts(kept.elements, name, null));
  },
  // The named property of the list's elements from `position` on, the list completed first.
  readRest() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const kept = keptOfOperation();
    if (!kept) return {status: STATUS_GONE};
    completeList(kept);
    const texts = readTexts(kept.elements, name, null, Math.max(position, 0));
    return answerWithTexts({status: STATUS_OK, count: texts.length}, texts);
  },
  // The element at the point alone as the list, with its state, box and properties.
  point() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const element = elementAtPoint(x, y);
    return placeAtPoint(keepList(element ? [element] : []).elements, element);
  },
  // Every change that the recorder's listener noted and no call took yet, oldest first (see
  // recorder.js), each with its element's position in the list ("position", -1 when the document
  // no longer holds it), its kind, the choice ("index") or value that the user made and when it
  // was noted ("time", in milliseconds since the epoch); with `pressed`, then the element at the
  // point ("pressed": its position, -1 for none, and state, with its box). The list holds those
  // elements, and the answer their properties each, in its order. With `press`, the press
  // at the point decides whether a focused text input's new value counts as changed. An element
  // at the point (or focused) that is a frame element is no element pressed: the answer's
  // "frame" tells where the press goes on (see frameAtPoint). With `press`, a frame element that
  // holds the focus is the answer's "focusFrame" (see frameStepOf); the frames of `describe` are
  // its "described".
  takeChanges() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const recorder = globalThis.velmoraRecorder;
    const atPoint = away !== 0                ? null :
        focused !== 0                ? focusedElement() :
        press !== 0 || pressed !== 0 ? elementAtPoint(x, y) :
                                       null;
    const inner = atPoint ? frameAtPoint(atPoint).frame : undefined;
    const withPress = press !== 0 && blurred === 0;
    const notes = recorder ? recorder.takeAll(focused !== 0 ? null : atPoint, withPress) : [];
    const elements = [];
    const place = element => {
      if (!element || !element.isConnected || element.ownerDocument !== document) return -1;
      elements.push(element);
      return elements.length - 1;
    };
    const unsteady = element => stateWithChanges(element).unsteady;
    const changes = notes.map(note => note.notRecorded !== undefined ?
                                  {position: -1, kind: '', notRecorded: note.notRecorded,
                                   time: note.time} :
                                  note.kind === KIND_SELECT ?
                                  {position: place(note.element), kind: KIND_SELECT, index: note.index,
                                   unsteady: unsteady(note.element), time: note.time} :
                                  {position: place(note.element), kind: note.kind, value: note.value,
                                   unsteady: unsteady(note.element), time: note.time});
    const header = {status: STATUS_OK, changes};
    if (inner) {
      header.frame = inner;
    } else if (pressed !== 0) {
      header.pressed = {position: place(atPoint), ...stateWithChanges(atPoint)};
      header.box = atPoint ? boxOf(atPoint) : null;
    }
    const focusFrame = withPress ? frameStepOf(document.activeElement) : null;
    if (focusFrame) header.focusFrame = focusFrame;
    if (describe.length > 0) header.described = describedFrames();
    if (forms === 1) {
      header.ranks = elements.flatMap((element, at) =>
        rankedForms(element, at, changesOf(stateWithChanges(element).unsteady)));
    }
    keepList(elements);
    header.count = elements.length;
    return answerWithTexts(header, elements.flatMap(readAllTexts));
  },
  // The ranks of the forms of a line for the element at `position` of the list, with the changes
  // `changed` and `hover` (see rankedForms).
  rankForms() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const elements = listOfOperation();
    if (!elements) return {status: STATUS_GONE};
    const element = elements[position];
    const ranks = element ? rankedForms(element, position, {changed, hover}) : [];
    return {status: STATUS_OK, count: elements.length, ranks};
  },
  // Drops the changes noted so far.
  forgetChanges() {
    if (globalThis.velmoraRecorder) globalThis.velmoraRecorder.clear();
    return {status: STATUS_OK};
  },
  ping() {
    return {status: STATUS_OK};
  },
  // Where the viewport of this window's frame at `index` lies in this window's viewport
  // ("viewport", see frameViewportOf); without it when no frame or iframe element holds it.
  frameViewport() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const element = frameElementAt(index);
    return element ? {status: STATUS_OK, viewport: frameViewportOf(element)} : {status: STATUS_OK};
  },
  // In the top document: posts the token `value` to the frame whose path, from the top down, is
  // `describe` (see frame_channel.js).
  postFocus() {
    const posted = globalThis.velmoraPostFocus(describe.map(Number), value);
    return {status: posted ? STATUS_OK : STATUS_GONE};
  },
  // In a frame: whether the focus asked for under the token `value` was given, as "acted".
  awaitFocus() {
    return globalThis.velmoraAwaitFocus(value).then(
        focused => ({status: STATUS_OK, acted: focused ? STATUS_OK : STATUS_NOT_FOCUSABLE}));
  },
  // How many keys the document has seen released (see keysReleased of document.js).
  keysReleased() {
    return {status: STATUS_OK, count: keysReleased};
  },
  // How many motions of the pointer the document has seen (see pointerMoves of document.js).
  pointerMoves() {
    return {status: STATUS_OK, count: pointerMoves, at: pointerAt};
  },
  read() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const elements = listOfOperation();
    if (!elements) return {status: STATUS_GONE};
    return answerWithTexts({status: STATUS_OK}, readTexts(elements, name, positionList()));
  },
  // A whole search and its action: the element that `conditions` and `ordinal` name, searched
  // among the candidates of the condition at narrowAt (see candidatesOf) or among all elements,
  // kept as the operation's list alone (at position 0; "position" -1 when none meets them), with
  // its box and its properties, read before `then`, one of the actions, is done to it; the
  // action's outcome is the answer's "acted".
  findAndAct() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const element = findMatch(searchCandidates(), conditionTests());
    keepList(element ? [element] : []);
    if (!element) return {status: STATUS_OK, position: -1};
    const header = {status: STATUS_OK, position: 0, box: boxOf(element)};
    const texts = readAllTexts(element);
    if (Object.hasOwn(actions, then)) header.acted = actOn(actions[then], element);
    return answerWithTexts(withActionFollowUp(header, element), texts);
  },
  // The rank of the element at `position` of the operation's list among the elements that meet
  // `conditions`, in the search's order, and whether one after it meets them (see rankAmong).
  rank() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const elements = listOfOperation();
    if (!elements) return {status: STATUS_GONE};
    return {status: STATUS_OK, ...rankInSearch(elements[position], conditions, narrowAt, trim === 1)};
  },
  // With `then` one of the actions, the element's properties are read before it is done,
  // and it is done only when they still hold the texts `seen`: its outcome is the answer's
  // "acted".
  readAll() {
    if (!hasHtmlDocument()) return {status: STATUS_NO_DOCUMENT};
    const elements = listOfOperation();
    if (!elements) return {status: STATUS_GONE};
    const texts = readAllTexts(elements[position]);
    const header = {status: STATUS_OK, box: boxOf(elements[position])};
    if (Object.hasOwn(actions, then)) {
      header.acted = stillAsSeen(texts) ? act(actions[then]).status : STATUS_CHANGED;
    }
    return answerWithTexts(withActionFollowUp(header, elements[position]), texts);
  },
};

// One call: its parameters, then its operation. A click may have made the page schedule a
// navigation (a script that sets its location), which the page starts in a task of its own: the
// answer of a click comes after one more task, so that the view is asked for that navigation
// before the answer arrives, and the bridge waits for the load to begin.
return function(call) {
  takeParameters(call);
  focusToken = null;
  const answer =
      Object.hasOwn(operations, operation) ? operations[operation]() : {status: STATUS_FAILED};
  if (answer instanceof Promise) return answer.then(JSON.stringify);
  const text = typeof answer === 'string' ? answer : JSON.stringify(answer);
  if (then !== ACTION_CLICK) return text;
  return new Promise(resolve => setTimeout(() => resolve(text), 0));
};
