// Where an element shows in the viewport, the element at a point, and the focused element.
// uses: shadow

// The part of element's box inside the viewport, in the page's coordinates, as
// [left, top, width, height]; null when no part of it shows.
function boxOf(element) {
  return shownPart(element, () => element.getBoundingClientRect());
}

// The part of the rectangle that rectOf gives ({left, top, right, bottom}) inside the viewport,
// as boxOf gives it, while element shows.
function shownPart(element, rectOf) {
  try {
    if (!element.isConnected) return null;
    if (typeof element.checkVisibility === 'function' &&
        !element.checkVisibility({visibilityProperty: true})) {
      return null;
    }
    const box = rectOf();
    const left = Math.max(box.left, 0), top = Math.max(box.top, 0);
    const right = Math.min(box.right, window.innerWidth);
    const bottom = Math.min(box.bottom, window.innerHeight);
    return right > left && bottom > top ? [left, top, right - left, bottom - top] : null;
  } catch (e) {
    return null;
  }
}

// The element at the point of the viewport, looked for inside open shadow roots too, or null.
function elementAtPoint(x, y) {
  let element = document.elementFromPoint(x, y);
  for (let shadow = element && shadowOf(element); shadow; shadow = shadowOf(element)) {
    const inner = shadow.elementFromPoint(x, y);
    if (!inner || inner === element) break;
    element = inner;
  }
  return element;
}

// The element that has the focus, or null when none but the document's body has it.
function focusedElement() {
  const element = document.activeElement;
  return element && element !== document.body && element !== document.documentElement ? element :
                                                                                       null;
}
