#pragma once

#include <string>
#include <vector>

// One word that can come next in a command line being typed: the word as it is offered, and
// the whole line as it reads once the word is taken.
struct CompletionOffer {
  std::string word;
  std::string line;

  bool operator==(const CompletionOffer&) const = default;
};

// The words that can follow what has been typed, in the order they are offered: an action word
// while the line holds no " that " yet; a property name right after " that " or "AND "; an
// operator after a property name and its blank. Only words that begin with the partial word
// under the end of the line and are longer than it are offered; a property name or an operator
// that is taken brings its following blank with it.
std::vector<CompletionOffer> CompletionOffers(const std::string& typed);
