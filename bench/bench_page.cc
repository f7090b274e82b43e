#include "bench/bench_page.h"

#include <algorithm>

namespace bench_page {

namespace {

// The fixed elements: html, head, meta, title, body; the probe and the first target; and the
// targets near the end.
std::string Start() {
  std::string start =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Velmora benchmark</title>"
      // The content begins below the probe, which would hide the first target from a real click.
      "</head><body style=\"padding-top:48px\">"
      "<div class=\"bench-probe\" title=\"Probe 1\" "
      "style=\"position:fixed;left:0;top:0;width:120px;height:40px;background:#ddd\">probe</div>";
  start.append("<button type=\"button\" class=\"")
      .append(kFirstClass)
      .append("\">first</button>\n");
  return start;
}

std::string End() {
  std::string end;
  end.append("<button type=\"button\" class=\"").append(kButtonClass).append("\">");
  end.append(kUpgradeText).append("</button>");
  end.append("<button type=\"button\" class=\"").append(kLastClass).append("\">last</button>");
  end.append("<select class=\"").append(kListClass).append("\">");
  end.append("<option>one</option><option>two</option><option>three</option></select>");
  end.append("<p id=\"").append(kTextId).append("\">The last paragraph of the page.</p>");
  end.append("<div class=\"").append(kLevelClass).append("\" title=\"").append(kLevelTitle);
  end.append("\">level</div>\n</body></html>");
  return end;
}

void AppendFiller(int index, std::string* html) {
  if (index % 10 == 9) {
    html->append("<button type=\"button\" class=\"").append(kButtonClass).append("\">升级 ");
    html->append(std::to_string(index)).append("</button>");
  } else {
    html->append("<span class=\"item\">").append(std::to_string(index)).append("</span>");
  }
  if (index % 20 == 19) html->push_back('\n');
}

}  // namespace

std::string Html(int elementCount) {
  const int filler = std::max(elementCount, kMinElements) - kMinElements;
  std::string html = Start();
  html.reserve(html.size() + 40 * static_cast<size_t>(filler) + 512);
  for (int i = 0; i < filler; ++i) AppendFiller(i, &html);
  html.append(End());
  return html;
}

}  // namespace bench_page
