/*
 * Stores a locator's fields as given; only the name is altered, so names compared against it
 * should be lower-cased.
 */
#include "tactical/battlefield/HouseLocator.h"

#include "foundation/text/StringUtils.h"

HouseLocator::HouseLocator(const std::string& locatorName, const std::string& locatorTypeName,
    const Vector3& translation, const Vector3& locatorRotation, const Vector3& locatorScale, int32_t locatorKind)
    : name(locatorName)
    , typeName(locatorTypeName)
    , position(translation)
    , rotation(locatorRotation)
    , scale(locatorScale)
    , kind(locatorKind)
{
    toLower(name, name);
}
