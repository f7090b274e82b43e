#include "engine/command_completion.h"

#include <array>
#include <string_view>

#include "engine/text.h"

namespace {

constexpr std::string_view kThat = " that ";
constexpr std::string_view kAnd = "AND ";

constexpr std::array<std::string_view, 8> kProperties = {
    "id", "className", "title", "tagName", "innerText", "outerText", "innerHTML", "outerHTML"};
constexpr std::array<std::string_view, 4> kOperators = {"=", "!=", "have", "no"};
// The actions of the command line; a property name is an action as well.
constexpr std::array<std::string_view, 3> kActionWords = {"click element", "select ",
                                                          "set element = "};

// Each word that extends partial, as the line head + word + tail.
template <size_t N>
void OfferWords(const std::array<std::string_view, N>& words, std::string_view partial,
                const std::string& head, std::string_view tail,
                std::vector<CompletionOffer>* offers) {
  for (std::string_view word : words) {
    if (word.size() > partial.size() && word.starts_with(partial))
      offers->push_back({std::string(word), head + std::string(word) + std::string(tail)});
  }
}

bool IsProperty(std::string_view word) {
  for (std::string_view property : kProperties)
    if (word == property) return true;
  return false;
}

// Where the condition being typed begins: after the first " that ", or after the last "AND "
// that follows it.
int ConditionStart(const std::string& typed, int that) {
  int start = that + static_cast<int>(kThat.size());
  for (int at = FindText(typed, kAnd, start); at != -1;
       at = FindText(typed, kAnd, at + static_cast<int>(kAnd.size())))
    start = at + static_cast<int>(kAnd.size());
  return start;
}

}  // namespace

std::vector<CompletionOffer> CompletionOffers(const std::string& typed) {
  std::vector<CompletionOffer> offers;
  int that = FindText(typed, kThat, 0);
  if (that == -1) {
    OfferWords(kActionWords, typed, "", "", &offers);
    OfferWords(kProperties, typed, "", "", &offers);
    return offers;
  }
  size_t start = static_cast<size_t>(ConditionStart(typed, that));
  std::string_view condition = std::string_view(typed).substr(start);
  size_t blank = condition.find(' ');
  if (blank == std::string_view::npos) {
    OfferWords(kProperties, condition, typed.substr(0, start), " ", &offers);
    return offers;
  }
  std::string_view property = condition.substr(0, blank);
  std::string_view partialOperator = condition.substr(blank + 1);
  if (IsProperty(property) && partialOperator.find(' ') == std::string_view::npos)
    OfferWords(kOperators, partialOperator, typed.substr(0, start + blank + 1), " ", &offers);
  return offers;
}
