#pragma once

#include <string_view>

// The floor of each measured command: one call into the page that does the command's search and
// action in plain, hand-written JavaScript, in the page bridge's world, and returns what the
// command needs: {"info": the element's eight-line information text, "effect": what the action
// gave}, or {} when no element meets the search. Its arguments, all passed as values (the
// members of one JSON text, the argument "call"):
//   kind       which command: click, clickHave, select, readText, point, level (or count, which
//              answers {"count": the number of elements, "markupBytes": the size of the page's
//              markup in UTF-8})
//   className  the class to find; have: the text its outerHTML must hold; id: the id to find
//   index      the option to choose; x, y: the point of the view
// As the commands do, the interactive ones compare trimmed texts and the queued one (level) does
// not; the walk stops at the first match.
//
// Like the page bridge, the floor is kept in the page as a function: kKeepFloorScript, run once
// after each load, keeps it; kFloorCall, one short line, calls it.
inline constexpr std::string_view kKeepFloorScript = R"JS(
globalThis.velmoraBenchFloor = function(call) {
'use strict';
const {kind, className, have, id, index, x, y} = JSON.parse(call);
const names = ['id', 'className', 'title', 'tagName', 'innerText', 'outerText', 'innerHTML',
               'outerHTML'];
const textOf = value => typeof value === 'string' ? value : '';
function classOf(e) {
  const name = e.className;
  return typeof name === 'string' ? name : textOf(e.getAttribute('class'));
}

function info(e) {
  let text = '';
  for (const n of names) text += n + '[' + (n === 'className' ? classOf(e) : textOf(e[n])) + ']\r\n';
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
  click: () => answer(first(e => classOf(e).trim() === className), e => (e.click(), 'clicked')),
  clickHave: () => answer(first(e => classOf(e).trim() === className && e.outerHTML.includes(have)),
                          e => (e.click(), 'clicked')),
  select: () => answer(first(e => classOf(e).trim() === className),
                       e => (e.selectedIndex = index, String(e.selectedIndex))),
  readText: () => answer(first(e => e.id.trim() === id), e => e.innerText),
  point: () => answer(document.elementFromPoint(x, y), () => 'shown'),
  level: () => answer(first(e => classOf(e) === className), e => levelOf(e.title)),
};

return JSON.stringify(kinds[kind]());
};
return '';
)JS";

inline constexpr std::string_view kFloorCall = "return velmoraBenchFloor(call);";
