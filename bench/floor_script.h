#pragma once

#include <string>
#include <string_view>

#include "log/log_pane.h"

// The floors of each measured command: one call into the page that does the command's search and
// action in plain, hand-written JavaScript, in the page bridge's world, and returns what the
// command needs: {"info": the element's information text, "effect": what the action
// gave}, or {} when no element meets the search. Its arguments, all passed as values (the
// members of one JSON text, the argument "call"):
//   kind       which command: click, clickHave, select, readText, point, level (or count, which
//              answers {"count": the number of elements, "markupBytes": the size of the page's
//              markup in UTF-8})
//   floor      how the search finds its element:
//              "lookups", the least work: the page's built-in lookups, taken from the isolated
//              world's own prototypes, give the elements that can pass (a class selector for
//              className =, faster than a live getElementsByClassName list once many elements
//              are read from it; for id = an id-substring selector, since
//              getElementById would miss an id with blanks at its ends, which the interactive
//              search trims to the value), and each is tested exactly as the engine does, with
//              its trimming rule (blanks " " only, off the property's text);
//              "walk": a tree walker over every element in document order, with JavaScript's
//              trim() for the interactive commands
//   className  the class to find; have: the text its outerHTML must hold; id: the id to find
//   index      the option to choose; x, y: the point of the view
// As the commands do, the interactive ones compare trimmed texts and the queued one (level) does
// not; both searches stop at the first match.
//
// Like the page bridge, the floor is kept in the page as a function: KeepFloorScript(), run once
// after each load, keeps it; kFloorCall, one short line, calls it. Its information text shows
// the first PANE_CHARS characters of each property, as the panes do.
inline constexpr std::string_view kFloorScript = R"JS(
// The world's own lookups, whatever the page does to its prototypes.
const querySelectorAll = Document.prototype.querySelectorAll;
const escapeCss = CSS.escape;

globalThis.velmoraBenchFloor = function(call) {
'use strict';
const {kind, floor, className, have, id, index, x, y} = JSON.parse(call);
const names = ['id', 'className', 'title', 'tagName', 'innerText', 'outerText', 'innerHTML',
               'outerHTML', 'value'];
const textOf = value => typeof value === 'string' ? value : '';
function classOf(e) {
  const name = e.className;
  return typeof name === 'string' ? name : textOf(e.getAttribute('class'));
}
const isField = e => e instanceof HTMLInputElement || e instanceof HTMLSelectElement ||
                     e instanceof HTMLTextAreaElement;
const propertyOf = (e, n) => n === 'className' ? classOf(e) :
                             n === 'value'     ? (isField(e) ? e.value : '') :
                                                 textOf(e[n]);

// The first PANE_CHARS characters of text.
const shown = text => text.length <= PANE_CHARS ? text : Array.from(text).slice(0, PANE_CHARS).join('');

function info(e) {
  let text = '';
  for (const n of names) {
    text += n + '[' + shown(propertyOf(e, n)) + ']\r\n';
  }
  return text;
}

// Of the ways to walk all elements in document order a tree walker was the fastest here, both
// to the end of a large page and for a match near its start.
function first(test) {
  const walker = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_ELEMENT);
  for (let e = walker.currentNode; e; e = walker.nextNode()) {
    if (test(e)) return e;
  }
  return null;
}

// The first of the candidates, in document order, that passes test.
function firstOf(candidates, test) {
  for (const e of candidates) {
    if (test(e)) return e;
  }
  return null;
}

// The engine's trimming: blanks only, at both ends.
function trimBlanks(text) {
  let start = 0;
  let end = text.length;
  while (start < end && text[start] === ' ') ++start;
  while (end > start && text[end - 1] === ' ') --end;
  return text.slice(start, end);
}

const byClass = name => querySelectorAll.call(document, '.' + escapeCss(name));
const byIdPart = value => querySelectorAll.call(document, '[id*="' + escapeCss(value) + '"]');

// The element of a search with one className condition and maybe an outerHTML one.
function classSearch(trim, also = () => true) {
  if (floor === 'walk') {
    const passes = trim ? e => classOf(e).trim() === className : e => classOf(e) === className;
    return first(e => passes(e) && also(e));
  }
  const passes = trim ? e => trimBlanks(classOf(e)) === className : e => classOf(e) === className;
  return firstOf(byClass(className), e => passes(e) && also(e));
}

function idSearch() {
  if (floor === 'walk') return first(e => e.id.trim() === id);
  return firstOf(byIdPart(id), e => trimBlanks(textOf(e.id)) === id);
}

function answer(e, action) {
  if (!e) return {};
  const text = info(e);
  return {info: text, effect: action(e)};
}

function levelOf(title) {
  const level = title.trim();
  const blank = level.indexOf(' ');
  return blank === -1 ? level : level.slice(blank + 1).trim();
}

const kinds = {
  count: () => ({
    count: document.getElementsByTagName('*').length,
    markupBytes: new TextEncoder().encode(document.documentElement.outerHTML).length,
  }),
  click: () => answer(classSearch(true), e => (e.click(), 'clicked')),
  clickHave: () => answer(classSearch(true, e => e.outerHTML.includes(have)),
                          e => (e.click(), 'clicked')),
  select: () => answer(classSearch(true), e => (e.selectedIndex = index, String(e.selectedIndex))),
  readText: () => answer(idSearch(), e => e.innerText),
  point: () => answer(document.elementFromPoint(x, y), () => 'shown'),
  level: () => answer(classSearch(false), e => levelOf(e.title)),
};

return JSON.stringify(kinds[kind]());
};
return '';
)JS";

inline std::string KeepFloorScript() {
  return "const PANE_CHARS = " + std::to_string(kMaxPaneChars) + ";\n" + std::string(kFloorScript);
}

inline constexpr std::string_view kFloorCall = "return velmoraBenchFloor(call);";
