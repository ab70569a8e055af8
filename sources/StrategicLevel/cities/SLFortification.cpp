#include "StrategicLevel/cities/SLFortification.h"

#include <algorithm>

namespace {

std::vector<SLFortification*>& liveFortifications()
{
    static std::vector<SLFortification*> all;
    return all;
}

} // namespace

SLFortification::SLFortification(SLCity* city, const Vector3& figurePos)
    : m_city(city)
    , m_figurePos(figurePos)
{
    army.create(this);
    liveFortifications().push_back(this);
}

SLFortification::~SLFortification()
{
    auto& all = liveFortifications();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<SLFortification*>& SLFortification::getAll()
{
    return liveFortifications();
}

SLFortification* getFortAtPoint(const Vector3& point)
{
    for (SLFortification* fortification : liveFortifications()) {
        const Vector3 offset = fortification->getFishPos() - point;
        if (fortification->figureShown
            && offset.lengthSquared() < fortification->figureRadius * fortification->figureRadius) {
            return fortification;
        }
    }
    return nullptr;
}
