#include "engine/command_completion.h"

#include <string_view>

#include "engine/text.h"
#include "engine/vocabulary.h"

namespace {

constexpr std::string_view kThat = " that ";
constexpr std::string_view kAnd = "AND ";

// The word of each row of table, as word(row), that extends partial, as the line head + word +
// tail; rows whose word is empty offer nothing.
template <typename Table, typename Word>
void OfferWords(const Table& table, Word word, std::string_view partial, const std::string& head,
                std::string_view tail, std::vector<CompletionOffer>* offers) {
  for (const auto& row : table) {
    const std::string_view offered = word(row);
    if (offered.size() > partial.size() && offered.starts_with(partial))
      offers->push_back({std::string(offered), head + std::string(offered) + std::string(tail)});
  }
}

// The action words of the command line; a property name is an action as well.
void OfferActions(std::string_view partial, std::vector<CompletionOffer>* offers) {
  OfferWords(
      kVerbs,
      [](const Verb& verb) {
        return (verb.contexts & kCommandLine) != 0 ? verb.completion : std::string_view();
      },
      partial, "", "", offers);
}

void OfferProperties(std::string_view partial, const std::string& head, std::string_view tail,
                     std::vector<CompletionOffer>* offers) {
  OfferWords(
      kPropertyFields, [](const PropertyField& field) { return field.name; }, partial, head, tail,
      offers);
}

void OfferOperators(std::string_view partial, const std::string& head,
                    std::vector<CompletionOffer>* offers) {
  OfferWords(
      kOperators, [](const OperatorWord& op) { return op.word; }, partial, head, " ", offers);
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
    OfferActions(typed, &offers);
    OfferProperties(typed, "", "", &offers);
    return offers;
  }
  size_t start = static_cast<size_t>(ConditionStart(typed, that));
  std::string_view condition = std::string_view(typed).substr(start);
  size_t blank = condition.find(' ');
  if (blank == std::string_view::npos) {
    OfferProperties(condition, typed.substr(0, start), " ", &offers);
    return offers;
  }
  std::string_view property = condition.substr(0, blank);
  std::string_view partialOperator = condition.substr(blank + 1);
  if (FindPropertyField(property) != nullptr && partialOperator.find(' ') == std::string_view::npos)
    OfferOperators(partialOperator, typed.substr(0, start + blank + 1), &offers);
  return offers;
}
