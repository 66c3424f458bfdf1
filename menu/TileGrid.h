#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

// Lays out the active children of its object in rows from the top, in sibling order: `columns`
// cells of `cell` size a row, the grid centred across the object. With fitHeight the object's
// height follows the rows; centreLastRow centres a row that is not full.
class TileGrid : public eng::Component {
public:
    int columns = 4;
    eng::Vec2 cell{140, 100};
    bool fitHeight = false;
    bool centreLastRow = false;

    void bind(eng::Binder& b) override;
    void LateUpdate() override { Arrange(); }
    void Arrange();
};

// Stacks the active children of its object from the top, each at its own height, with `spacing`
// between them, and makes the object as tall as the stack (scroll contents).
class StackLayout : public eng::Component {
public:
    float spacing = 0;
    float padding = 0;

    void bind(eng::Binder& b) override;
    void LateUpdate() override { Arrange(); }
    void Arrange();
};
