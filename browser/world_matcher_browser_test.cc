// The bridge's world finds, on generated pages, what FindElement finds over the same texts: for
// every generated line that tests no text cut by the read (1 MiB), the same element or none. The
// world decides on whole texts; on every line, the engine's re-test accepts what it finds. The
// pages hold what makes matching hard; the lines take their values from the page's own texts. A
// difference prints the page's source, the line and the trimming, small enough to read.
//
// The same pages hold the world's forms of a line for an element (browser/bridge/proposal.js) to
// the engine's (engine/propose_command.cc): for each element, with changes drawn from its own class
// words and properties, the world ranks its forms in one call, and the engine's proposal and
// recorded line then ask the page for no rank that the world did not give ahead, and are the
// lines that the engine writes over the same texts in memory.
//
// VELMORA_DIFFERENTIAL_PAGES=N runs N pages instead of the default (a longer run);
// VELMORA_DIFFERENTIAL_SEED=S starts from another seed.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "browser/page_test_support.h"
#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/propose_command.h"
#include "testing/memory_page.h"

namespace {

constexpr int kDefaultPages = 120;
constexpr int kLinesPerPage = 60;
// The default run stops after this long, whatever is left of its pages.
constexpr auto kDefaultBudget = std::chrono::seconds(25);

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// Words of the pages' texts, and what may stand around them: blanks, a tab, NBSP, U+3000.
const std::vector<std::string> kWords = {
    "a", "b", "send-btn5", "开始升级", "x y", "q\"[t]e\\", "\xEF\xBF\xBD", "", "Farm 12", "ab a",
};
const std::vector<std::string> kAround = {"", "", " ", "  ", "\t", "\xC2\xA0", "\xE3\x80\x80"};

// What a line's forms make hard besides: a joiner, a line break, figures, a text past a value's
// 100 bytes, a class of several words.
std::vector<std::string> FormWords() {
  std::vector<std::string> words = kWords;
  std::string longText;
  while (longText.size() < 120) longText += "长城 ";
  for (std::string word : {"lv AND 3", "two\nlines", "12", "hov hot", "x 1 y 22 zz"}) {
    words.push_back(word);
  }
  words.push_back(longText);
  return words;
}

class CPageMaker {
 public:
  explicit CPageMaker(std::mt19937& random, const std::vector<std::string>& words = kWords)
      : m_random(random), m_words(words) {}

  // The source of a page of about `elements` elements, HTML or XHTML.
  std::string Page(int elements, bool xhtml) {
    m_count = 0;
    std::string body;
    while (m_count < elements) body += Element(0);
    const std::string top = xhtml ? "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                                  : "<!DOCTYPE html><html><head><meta charset=\"utf-8\"/>";
    return top + "<title>" + Escaped(Text()) + "</title></head><body>" + body + Script() +
           "</body></html>";
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  bool Chance(int percent) { return Pick(100) < percent; }
  const std::string& From(const std::vector<std::string>& items) {
    return items[Pick(static_cast<int>(items.size()))];
  }

  std::string Text() { return From(kAround) + From(m_words) + From(kAround); }

  // Several class words, in either order.
  std::string ClassText() {
    std::string text = Text();
    if (Chance(30)) text += " " + From(m_words);
    return text;
  }

  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        default:
          out += c;
      }
    }
    return out;
  }

  std::string Attributes() {
    // data-k makes every element's markup its own, so that equal texts mean the same element.
    std::string attributes = " data-k=\"" + std::to_string(m_marks++) + "\"";
    if (Chance(60)) attributes += " id=\"" + Escaped(Text()) + "\"";
    if (Chance(70)) attributes += " class=\"" + Escaped(ClassText()) + "\"";
    if (Chance(40)) attributes += " title=\"" + Escaped(Text()) + "\"";
    if (Chance(5)) attributes += " data-lone=\"\"";  // its title gets a lone surrogate half
    if (Chance(2)) attributes += " data-huge=\"\"";  // its title passes the 1 MiB cut
    return attributes;
  }

  std::string Element(int depth) {
    ++m_count;
    const int kind = Pick(10);
    if (kind == 0) {
      m_count += 2;
      return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + Attributes() + "><circle" +
             Attributes() + "/><title>" + Escaped(Text()) + "</title></svg>";
    }
    if (kind == 1) {
      ++m_count;
      return "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"" + Attributes() + "><mi" +
             Attributes() + ">" + Escaped(Text()) + "</mi></math>";
    }
    if (kind == 2) {
      ++m_count;
      return "<select" + Attributes() + "><option" + Attributes() + ">" + Escaped(Text()) +
             "</option></select>";
    }
    static const char* const kTags[] = {"div", "span", "b", "p", "a", "button", "i"};
    const std::string tag = kTags[Pick(7)];
    std::string inner = Escaped(Text());
    while (depth < 3 && Chance(35)) inner += Element(depth + 1);
    if (tag != "a" && tag != "button" && tag != "b" && tag != "i" && depth < 3 && Chance(20)) {
      inner += ShadowTree(depth);
    }
    return "<" + tag + Attributes() + ">" + inner + "</" + tag + ">";
  }

  // A template whose elements the page's script moves into an open or a closed shadow root of
  // the element that holds it.
  std::string ShadowTree(int depth) {
    std::string inner = Chance(50) ? "<slot></slot>" : "";
    do {
      inner += Element(depth + 1);
    } while (Chance(40));
    return std::string("<template data-shadow=\"") + (Chance(60) ? "open" : "closed") + "\">" +
           inner + "</template>";
  }

  // Shadow roots made from the templates, lone surrogate halves and texts past the cut, set from
  // script; getters that throw and prototypes replaced in the page's own world, which the
  // bridge's world does not see.
  static std::string Script() {
    return "<script>//<![CDATA[\n"
           "(function attach(root) {\n"
           "  for (const t of root.querySelectorAll('template[data-shadow]')) {\n"
           "    const shadow = t.parentNode.attachShadow({mode: t.dataset.shadow});\n"
           "    shadow.append(t.content);\n"
           "    t.remove();\n"
           "    attach(shadow);\n"
           "  }\n"
           "})(document);\n"
           "for (const e of document.querySelectorAll('[data-lone]')) e.setAttribute('title', "
           "'\\uD800' + (e.getAttribute('title') || '') + '\\uDC00x');\n"
           "for (const e of document.querySelectorAll('[data-huge]')) e.setAttribute('title', "
           "'\\u5F00'.repeat(349525) + 'ab' + 'x'.repeat(10));\n"
           "Object.defineProperty(HTMLElement.prototype, 'innerText', {get() { throw 1; }});\n"
           "Element.prototype.getAttribute = () => 'a';\n"
           "String.prototype.includes = () => true;\n"
           "//]]></script>";
  }

  std::mt19937& m_random;
  const std::vector<std::string>& m_words;
  int m_count = 0;
  int m_marks = 0;
};

// Lines whose values come from the page's texts.
class CLineMaker {
 public:
  CLineMaker(std::mt19937& random, const std::vector<MemoryElement>& elements)
      : m_random(random), m_elements(elements) {}

  std::string Line() {
    std::string line = "innerText element";
    if (Chance(40)) line += std::to_string(Chance(80) ? Pick(4) : Pick(1000));
    line += " that ";
    const int conditions = Chance(50) ? 1 : 1 + Pick(kMaxConditions);
    for (int i = 0; i < conditions; ++i) {
      if (i > 0) line += " AND ";
      line += Condition();
    }
    return line;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  bool Chance(int percent) { return Pick(100) < percent; }

  std::string Condition() {
    const PropertyField& field = kPropertyFields[Pick(static_cast<int>(kPropertyFields.size()))];
    const OperatorWord& op = kOperators[Pick(static_cast<int>(kOperators.size()))];
    const std::string name = Chance(3) ? "valueOf" : std::string(field.name);
    return name + " " + std::string(op.word) + " " + Value(field);
  }

  // The whole text of some element, or a piece of it cut at characters' starts.
  std::string Value(const PropertyField& field) {
    if (m_elements.empty() || Chance(5)) return From(kWords);
    const std::string& text =
        m_elements[Pick(static_cast<int>(m_elements.size()))].properties.*field.member;
    if (text.size() <= 40 && Chance(60)) return text;
    size_t from = text.empty() ? 0 : static_cast<size_t>(Pick(static_cast<int>(text.size())));
    size_t to = std::min(text.size(), from + 1 + Pick(30));
    while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
    while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
    return text.substr(from, to - from);
  }

  const std::string& From(const std::vector<std::string>& items) {
    return items[Pick(static_cast<int>(items.size()))];
  }

  std::mt19937& m_random;
  const std::vector<MemoryElement>& m_elements;
};

class WorldMatcherBrowserTest : public BrowserTest {
 protected:
  // The page's elements with their texts, as the bridge reads them.
  std::vector<MemoryElement> ReadElements() {
    CPageOperation operation(m_page);
    int count = 0;
    EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
    std::vector<int> positions(count);
    for (int i = 0; i < count; ++i) positions[i] = i;
    std::vector<MemoryElement> elements(count);
    for (const PropertyField& field : kPropertyFields) {
      std::vector<std::string> texts;
      EXPECT_EQ(m_page.ReadProperty(std::string(field.name), positions, &texts), PageStatus::kOk);
      for (size_t i = 0; i < texts.size() && i < elements.size(); ++i) {
        elements[i].properties.*field.member = std::move(texts[i]);
      }
    }
    return elements;
  }

  // The texts of the element that the world finds, or nullopt for none.
  std::optional<ElementProperties> WorldFinds(const ParsedCommand& command, bool trim) {
    CPageOperation operation(m_page);
    FoundElement found;
    EXPECT_EQ(m_page.FindAndAct(command, trim, {}, &found), PageStatus::kOk);
    if (found.result != FoundElement::Result::kFound) return std::nullopt;
    return found.properties;
  }

  // The same by FindElement over the texts.
  std::optional<ElementProperties> EngineFinds(CMemoryPage& texts, const ParsedCommand& command,
                                               bool trim) {
    CPageOperation operation(texts);
    CMemoryPanes panes;
    const SearchOutcome outcome = FindElement(texts, panes, command, trim);
    if (outcome.result != SearchResult::kFound) return std::nullopt;
    return texts.elements[texts.ElementIndexAt(outcome.position)].properties;
  }

  // Whether a text of the conditions of command, on some element, may have been cut by the read:
  // FindElement then decides only what the start decides, where the world tests the whole text.
  static bool TestsACutText(const ParsedCommand& command,
                            const std::vector<MemoryElement>& elements) {
    for (int i = 0; i < command.conditionCount; ++i) {
      const PropertyField* field = FindPropertyField(command.conditions[i].property);
      if (field == nullptr) continue;
      for (const MemoryElement& element : elements) {
        if ((element.properties.*field->member).size() > kMaxPageTextBytes - 4) return true;
      }
    }
    return false;
  }

  // The texts whole, or "" for none (no element has every text empty: tagName).
  static std::string Whole(const std::optional<ElementProperties>& found) {
    std::string whole;
    for (const PropertyField& field : kPropertyFields) {
      if (found) whole.append((*found).*field.member).push_back('\0');
    }
    return whole;
  }

  static std::string Shown(const std::optional<ElementProperties>& found) {
    return found ? FormatElementInfo(*found).substr(0, 2000) : "(none)";
  }

  // Loads the generated page source as page number p.
  void LoadGenerated(int p, bool xhtml, const std::string& source) {
    const std::string path = "/differential-" + std::to_string(p);
    m_server.AddPage(path, xhtml ? "application/xhtml+xml" : "text/html", source);
    Load(path.substr(1));
  }
};

// A line for the element at position of an operation's list of every element, by the proposal's
// rules or the recorder's.
std::optional<std::string> LineFor(IPage& page, int position, const ElementProperties& properties,
                                   const ElementState& state, bool proposal) {
  return proposal ? ProposeCommandFor(page, position, properties, state)
                  : RecordCommandFor(page, position, properties, state);
}

// Changes of an element as the page's watcher notes them: some of its properties, some of its
// class words.
ElementChanges ChangesFor(std::mt19937& random, const ElementProperties& properties) {
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  ElementChanges changes;
  for (const char* name : {"id", "title", "className", "innerText"}) {
    if (chance(12)) changes.changedProperties.emplace_back(name);
  }
  const std::string& classText = properties.className;
  for (size_t i = 0; i < classText.size();) {
    const size_t end = std::min(classText.find_first_of(" \t\n\f\r", i), classText.size());
    if (end > i && chance(20)) changes.hoverClasses.push_back(classText.substr(i, end - i));
    i = end + 1;
  }
  return changes;
}

std::string ChangesText(const ElementChanges& changes) {
  std::string text = "changed:";
  for (const std::string& name : changes.changedProperties) text += " " + name;
  text += "; hover:";
  for (const std::string& word : changes.hoverClasses) text += " [" + word + "]";
  return text;
}

// Whether a text of the properties that the forms test, on some element, may have been cut by the
// read: the in-memory page then ranks on less than the world does.
bool FormsTestACutText(const std::vector<MemoryElement>& elements) {
  return std::any_of(elements.begin(), elements.end(), [](const MemoryElement& element) {
    const ElementProperties& p = element.properties;
    return std::max({p.id.size(), p.className.size(), p.title.size(), p.innerText.size()}) >
           kMaxPageTextBytes - 4;
  });
}

TEST_F(WorldMatcherBrowserTest, FindsWhatFindElementFindsOnTheSameTexts) {
  const int pages = EnvNumber("VELMORA_DIFFERENTIAL_PAGES", kDefaultPages);
  const auto seed = static_cast<unsigned>(EnvNumber("VELMORA_DIFFERENTIAL_SEED", 26));
  const bool bounded = std::getenv("VELMORA_DIFFERENTIAL_PAGES") == nullptr;
  const auto start = std::chrono::steady_clock::now();
  std::mt19937 random(seed);
  int compared = 0, differences = 0, pagesRun = 0, overCut = 0;
  for (int p = 0; p < pages && differences < 3; ++p) {
    if (bounded && std::chrono::steady_clock::now() - start > kDefaultBudget) break;
    ++pagesRun;
    const bool xhtml = p % 5 == 4;
    const std::string source = CPageMaker(random).Page(4 + p % 30, xhtml);
    LoadGenerated(p, xhtml, source);
    CMemoryPage texts;
    texts.elements = ReadElements();
    CLineMaker lines(random, texts.elements);
    for (int l = 0; l < kLinesPerPage; ++l) {
      const std::string line = lines.Line();
      const bool trim = random() % 2 == 0;
      const ParsedCommand command = ParseCommand(line);
      if (!CanSearchAsData(command)) continue;
      const auto world = WorldFinds(command, trim);
      // The engine's re-test of the world's answer never overturns it, cut texts included.
      if (world) {
        EXPECT_TRUE(MeetsConditions(command, trim, *world)) << "page " << p << ": " << line;
      }
      // A cut text leaves FindElement, deciding on what was read, more open than the world.
      if (TestsACutText(command, texts.elements)) {
        ++overCut;
        continue;
      }
      const auto engine = EngineFinds(texts, command, trim);
      ++compared;
      if (Whole(world) == Whole(engine)) continue;
      ++differences;
      ADD_FAILURE() << "seed " << seed << ", page " << p << (xhtml ? " (XHTML)" : "") << ":\n"
                    << source << "\nline: " << line << (trim ? "\n(trimmed)" : "\n(untrimmed)")
                    << "\nworld finds:\n"
                    << Shown(world) << "\nFindElement finds:\n"
                    << Shown(engine);
    }
  }
  RecordProperty("compared", compared);
  RecordProperty("over cut texts", overCut);
  RecordProperty("pages", pagesRun);
  EXPECT_GT(compared, 0);
}

}  // namespace

namespace {

constexpr auto kFormsBudget = std::chrono::seconds(20);

TEST_F(WorldMatcherBrowserTest, RanksTheFormsThatTheEngineBuildsAsTheEngineRanksThem) {
  const int pages = EnvNumber("VELMORA_DIFFERENTIAL_PAGES", kDefaultPages);
  const auto seed = static_cast<unsigned>(EnvNumber("VELMORA_DIFFERENTIAL_SEED", 26));
  const bool bounded = std::getenv("VELMORA_DIFFERENTIAL_PAGES") == nullptr;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> words = FormWords();
  std::mt19937 random(seed);
  int compared = 0, differences = 0, pagesRun = 0;
  for (int p = 0; p < pages && differences < 3; ++p) {
    if (bounded && std::chrono::steady_clock::now() - start > kFormsBudget) break;
    ++pagesRun;
    const bool xhtml = p % 5 == 4;
    const std::string source = CPageMaker(random, words).Page(4 + p % 30, xhtml);
    LoadGenerated(p, xhtml, source);
    CMemoryPage texts;
    texts.elements = ReadElements();
    const bool cut = FormsTestACutText(texts.elements);
    for (int i = 0; i < static_cast<int>(texts.elements.size()) && differences < 3; ++i) {
      const ElementProperties& properties = texts.elements[i].properties;
      const ElementState state{ElementState::Kind::kOther, 0, "", ChangesFor(random, properties)};
      const bool proposal = random() % 2 == 0;
      std::optional<std::string> world;
      int extraCalls = 0;
      {
        CPageOperation operation(m_page);
        int count = 0;
        ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
        ASSERT_EQ(count, static_cast<int>(texts.elements.size()));
        ASSERT_EQ(
            m_page.RankForms(i, state.changes, proposal ? kProposalSearches : kRecordSearches),
            PageStatus::kOk);
        const int before = m_calls.trips;
        world = LineFor(m_page, i, properties, state, proposal);
        extraCalls = m_calls.trips - before;
      }
      std::optional<std::string> engine;
      {
        CPageOperation operation(texts);
        int count = 0;
        ASSERT_EQ(texts.BeginOperation(&count), PageStatus::kOk);
        engine = LineFor(texts, i, properties, state, proposal);
      }
      ++compared;
      if (extraCalls == 0 && (cut || world == engine)) continue;
      ++differences;
      ADD_FAILURE() << "seed " << seed << ", page " << p << (xhtml ? " (XHTML)" : "") << ":\n"
                    << source << "\nelement " << i << ":\n"
                    << FormatElementInfo(properties).substr(0, 2000) << "\n"
                    << ChangesText(state.changes) << (proposal ? "\n(proposal)" : "\n(recorded)")
                    << "\nranks asked for that the world did not give ahead: " << extraCalls
                    << "\nline with the world's ranks: " << world.value_or("(none)")
                    << "\nline in memory: " << engine.value_or("(none)");
    }
  }
  RecordProperty("compared", compared);
  RecordProperty("pages", pagesRun);
  EXPECT_GT(compared, 0);
}

}  // namespace
