#include "engine/command_completion.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

Words OfferedWords(const std::string& typed) {
  Words words;
  for (const CompletionOffer& offer : CompletionOffers(typed)) words.push_back(offer.word);
  return words;
}

const Words kAllProperties = {"id",        "className", "title",     "tagName", "innerText",
                              "outerText", "innerHTML", "outerHTML", "value"};
const Words kAllOperators = {"=", "!=", "have", "no"};

TEST(CommandCompletion, OffersTheWordsThatCanComeNext) {
  const std::pair<std::string, Words> cases[] = {
      // The action, while the line holds no " that ".
      {"c", {"click element", "className"}},
      {"click el", {"click element"}},
      {"se", {"select ", "set element = "}},
      {"select", {"select "}},
      {"inner", {"innerText", "innerHTML"}},
      {"h", {"hover element"}},
      {"v", {"value"}},
      {"click element", {}},
      {"click element2", {}},
      {"click element that", {}},
      {"wait", {}},
      // A property name right after " that " or "AND ".
      {"click element that ", kAllProperties},
      {"click element that inner", {"innerText", "innerHTML"}},
      {"click element that className = zl AND ", kAllProperties},
      {"click element that className = zl AND out", {"outerText", "outerHTML"}},
      {"click element that id = a AND title = b AND t", {"title", "tagName"}},
      {"click element that Id", {}},
      {"click element that id", {}},
      // An operator after a property name and its blank.
      {"click element that id ", kAllOperators},
      {"click element that title h", {"have"}},
      {"click element that title !", {"!="}},
      {"click element that id =", {}},
      {"click element that colour ", {}},
      // A value is free text: nothing is offered inside it, "and " joins nothing, and a later
      // " that " belongs to the value.
      {"click element that id = ", {}},
      {"click element that title = a and ", {}},
      {"click element that title = say that ", {}},
      {"click element that title = 聚义厅 AND ti", {"title"}},
      {"click element that  ", {}},
  };
  for (const auto& [typed, words] : cases) EXPECT_EQ(OfferedWords(typed), words) << typed;
}

// Taking an offer puts the word in place of the partial word, with the blank that follows a
// property name or an operator; the rest of the line stays as typed.
TEST(CommandCompletion, TakingAnOfferCompletesTheLastWord) {
  const std::pair<std::string, CompletionOffer> cases[] = {
      {"click el", {"click element", "click element"}},
      {"click element that class", {"className", "click element that className "}},
      {"click element that className = send-btn5 AND outerH",
       {"outerHTML", "click element that className = send-btn5 AND outerHTML "}},
      {"click element that outerHTML ha", {"have", "click element that outerHTML have "}},
      {"select 2 element that 聚 = x AND tag",
       {"tagName", "select 2 element that 聚 = x AND tagName "}},
  };
  for (const auto& [typed, offer] : cases) {
    std::vector<CompletionOffer> offers = CompletionOffers(typed);
    ASSERT_EQ(offers.size(), 1u) << typed;
    EXPECT_EQ(offers[0], offer) << typed;
  }
}

}  // namespace
