// Frame and iframe elements: the index of their frame in this window's frames, how a frame line
// names them, and where their frame's viewport lies in this window's viewport.
// uses: document, walk, narrow, texts, boxes, matcher

// Of a frame or iframe element at a point, what the point lookup needs to go on in its frame:
// the answer's "frame", with the frame's index in this window's frames, where the frame's
// viewport lies in this one (see frameViewportOf), and the element's tag name and its rank among
// the elements of that tag name, by which a frame line finds it.
function frameAtPoint(element) {
  const step = frameStepOf(element);
  if (!step) return {};
  return {frame: {...step, ...frameViewportOf(element)}};
}

// How a frame line names element, a frame or iframe element: its frame's index in this window's
// frames, its tag name and its rank among the elements of that tag name; null for another
// element.
function frameStepOf(element) {
  const index = element ? frameIndexOf(element) : -1;
  if (index < 0) return null;
  const tagName = element.tagName;
  const sameTag = [{reader: readers.tagName, test: OPERATOR_TESTS[OP_EQUAL], value: tagName,
                    wellFormed: false}];
  return {index, tagName, rank: rankAmong(null, element, sameTag).rank};
}

// The steps of the frame elements of the frames at the indices of `describe` (null for one that
// none holds), in the search's order of the document.
function describedFrames() {
  const wanted = new Set(describe.map(Number));
  const steps = new Map();
  const next = elementWalk();
  for (let node = next(); node !== null && steps.size < wanted.size; node = next()) {
    const index = frameIndexOf(node);
    if (wanted.has(index) && !steps.has(index)) steps.set(index, frameStepOf(node));
  }
  return describe.map(i => steps.get(Number(i)) || null);
}

// Where the viewport of the frame of element (a frame or iframe element) lies in this window's
// viewport: its corner, past the element's border and padding ("left", "top"), and the part of
// it that this viewport shows ("shown", as boxOf gives it).
function frameViewportOf(element) {
  const box = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  const inner = {
    left: box.left + element.clientLeft + parseFloat(style.paddingLeft),
    top: box.top + element.clientTop + parseFloat(style.paddingTop),
    right: box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight),
    bottom: box.bottom - parseFloat(style.borderBottomWidth) - parseFloat(style.paddingBottom),
  };
  return {left: inner.left, top: inner.top, shown: shownPart(element, () => inner)};
}

// The frame elements chosen last in this document, by their frame's index (see
// withActionFollowUp): those whose frames' places the bridge asks for after each command there.
const chosenFrameElements = new Map();

// The frame or iframe element whose frame is this window's frame at index, or null: the one
// chosen for it while it still holds it, else the one that a look through the document finds.
function frameElementAt(index) {
  const frame = window.frames[index];
  if (!frame) return null;
  const chosen = chosenFrameElements.get(index)?.deref();
  if (chosen && chosen.isConnected && chosen.contentWindow === frame) return chosen;
  for (const element of selectInSearchOrder(document, selectAll, 'iframe, frame')) {
    if (element.contentWindow === frame) return element;
  }
  return null;
}

// The index of the frame of element, a frame or iframe element, in this window's frames; -1 for
// another element or a frame that holds no window. A window of any origin compares as itself.
function frameIndexOf(element) {
  if (!(element instanceof HTMLIFrameElement || element instanceof HTMLFrameElement)) return -1;
  const frame = element.contentWindow;
  if (!frame) return -1;
  for (let i = 0; i < window.frames.length; ++i) {
    if (window.frames[i] === frame) return i;
  }
  return -1;
}
