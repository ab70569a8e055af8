// Space: the owner of the shapes of a world. So far it holds what the
// shapes reach of it: the list of shapes waiting for the next
// synchronisation, in the order they were queued.
#pragma once

#include <vector>

namespace Phisics {

class Shape;

class Space {
public:
    Space() { queuedShapes.reserve(1024); }
    virtual ~Space() = default;
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    std::vector<Shape*> queuedShapes;
};

} // namespace Phisics
