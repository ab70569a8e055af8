// TLBaseObject: what every placeable object of a battlefield answers
// (houses, bridges, trenches, miscellaneous objects, trees): copying,
// placement, visibility, saving and loading in the map description, ray
// hits and blast damage. Declared here, below the battlefield, since the
// trees of the scenery are such objects too.
#pragma once

#include "foundation/math/Vector3.h"

class TiXmlElement;

class TLBaseObject {
public:
    virtual ~TLBaseObject() = default;
    // A new object of the same kind and state; the caller owns it.
    virtual TLBaseObject* clone() const = 0;
    virtual void setPosition(const Vector3& position) = 0;
    virtual const Vector3& getPosition() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Adds the object's element to `parent`.
    virtual void save(TiXmlElement* parent) const = 0;
    // Reads the object from its own element; missing values take defaults.
    virtual void load(const TiXmlElement* element) = 0;
    // True with the distance along the ray when it hits the object.
    virtual bool intersectRay(const Vector3& origin, const Vector3& direction, float& distance) const = 0;
    virtual void damage(float amount) = 0;
};
