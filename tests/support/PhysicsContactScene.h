// The physics engine's contact scene, shared by the contact-table test and
// the screenshot test: one pair of shapes for every row of the dispatch
// table (box-box, sphere-sphere, ray-box, plane-box, terrain-box, mesh-ray,
// water-box), side by side along x, each run through the game-side
// placement as the ray casts and queries run it.
#pragma once

#include "physics/engine/Contact.h"
#include "physics/engine/Shape.h"

#include "foundation/math/Vector3.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class PhysicsContactScene {
public:
    struct Pair {
        std::string name;
        // first.collide(second) is what runs.
        std::unique_ptr<Phisics::Shape> first;
        std::unique_ptr<Phisics::Shape> second;
        // Where the pair stands, for the planes' patches.
        Vector3 centre;
        std::vector<Phisics::Contact> contacts;
    };

    // Builds the pairs and runs each pair's test into an array of 100.
    PhysicsContactScene();

    const std::vector<Pair>& pairs() const { return m_pairs; }
    // "pair,index,first,second,x,y,z,nx,ny,nz,depth", then one line per
    // contact with four decimals.
    std::string contactTable() const;
    // Segments (two points each) of every shape: the shapes' own debug
    // drawing, the terrain's grid and a patch of each plane around its pair.
    std::vector<Vector3> shapeLines() const;
    // A small cross at every contact point.
    std::vector<Vector3> contactCrosses(float half) const;
    // Every contact's normal, from its point.
    std::vector<Vector3> contactNormals(float length) const;

private:
    std::vector<Pair> m_pairs;
};

} // namespace testing_support
