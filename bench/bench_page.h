#pragma once

#include <string>
#include <string_view>

// The generated pages of the benchmark. A page of elementCount elements (the head's included,
// as the page bridge counts them) holds, in document order:
//   - the probe, a box fixed at the view's top left corner, for the inspector (the body begins
//     below it);
//   - the first target (class kFirstClass) near the start;
//   - filler: spans, and every tenth a button of class kButtonClass without kUpgradeText (each
//     with its own number, so that no two elements have the same markup);
//   - near the end: the one kButtonClass button that holds kUpgradeText, the last target
//     (class kLastClass), a drop-down list (class kListClass, three options), a paragraph
//     (id kTextId) and the level element (class kLevelClass, title kLevelTitle).
namespace bench_page {

inline constexpr std::string_view kFirstClass = "bench-first";
inline constexpr std::string_view kLastClass = "bench-last";
inline constexpr std::string_view kButtonClass = "send-btn5";
inline constexpr std::string_view kUpgradeText = "开始升级";
inline constexpr std::string_view kListClass = "bench-list";
inline constexpr std::string_view kTextId = "bench-text";
inline constexpr std::string_view kLevelClass = "bench-level";
inline constexpr std::string_view kLevelTitle = "Farm 12";

// A point inside the probe, in view coordinates.
inline constexpr int kProbeX = 30;
inline constexpr int kProbeY = 15;
// A point in the first line of filler, right of the probe: one of the spans of class "item",
// which only their texts tell apart.
inline constexpr int kFillerX = 300;
inline constexpr int kFillerY = 66;

// The fewest elements a page can have: the fixed ones, without filler.
inline constexpr int kMinElements = 15;

// The page's HTML; elementCount is raised to kMinElements.
std::string Html(int elementCount);

}  // namespace bench_page
