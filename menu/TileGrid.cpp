/*
 * Both layouts run again in every LateUpdate and write anchors, pivots and positions onto the
 * active children. A stack arranges a child grid itself, so it does not matter which of the two
 * updates first.
 */
#include "menu/TileGrid.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Registry.h"

QUORREL_COMPONENT(TileGrid);
QUORREL_COMPONENT(StackLayout);

void TileGrid::bind(eng::Binder& b) {
    b.value("columns", columns);
    b.value("cell", cell);
    b.value("fitHeight", fitHeight);
    b.value("centreLastRow", centreLastRow);
}

void TileGrid::Arrange() {
    std::vector<eng::Object*> shown;
    for (auto& c : obj().children())
        if (c->activeSelf() && !c->destroyed()) shown.push_back(c.get());
    const int cols = std::max(1, columns);
    const int count = int(shown.size());
    // Rounds up: 6 tiles in 4 columns give (6 + 3) / 4 = 2 rows, and no tiles give 0.
    const int rows = (count + cols - 1) / cols;
    if (fitHeight) {
        auto& r = obj().rect();
        // Height is the anchors' share of the parent plus sizeDelta, so that share is taken off.
        r.sizeDelta.y = float(rows) * cell.y - (r.anchorMax.y - r.anchorMin.y) * obj().parentSize().y;
    }
    for (int i = 0; i < count; ++i) {
        const int row = i / cols, col = i % cols;
        const int inRow = (centreLastRow && row == rows - 1) ? count - row * cols : cols;
        auto& r = shown[size_t(i)]->rect();
        r.anchorMin = r.anchorMax = {0.5f, 1.f};
        r.pivot = {0.5f, 0.5f};
        // With cells 140 wide, a centred last row of 2 sits at x -70 and 70, while a full row of 4
        // starts at -210.
        r.anchoredPosition = {(float(col) - float(inRow - 1) / 2.f) * cell.x, -(float(row) + 0.5f) * cell.y};
    }
}

void StackLayout::bind(eng::Binder& b) {
    b.value("spacing", spacing);
    b.value("padding", padding);
}

void StackLayout::Arrange() {
    float y = padding;
    bool first = true;
    for (auto& c : obj().children()) {
        if (!c->activeSelf() || c->destroyed()) continue;
        // The grid must set its own height before h is read below.
        if (auto* grid = c->GetComponent<TileGrid>()) grid->Arrange();
        if (!first) y += spacing;
        first = false;
        auto& r = c->rect();
        const float h = c->LocalRect().h;
        r.anchorMin = {0, 1};
        r.anchorMax = {1, 1};
        r.pivot = {0.5f, 1};
        r.anchoredPosition = {0, -y};
        y += h;
    }
    auto& r = obj().rect();
    // Padding 10, spacing 5 and two children of 100 bring y to 215, so the height becomes 225.
    r.sizeDelta.y = y + padding - (r.anchorMax.y - r.anchorMin.y) * obj().parentSize().y;
}
