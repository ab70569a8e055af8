// SLPersonAbilities: what a person can do, so far its professions. Each
// profession carries a level, the radius of action that level gives and a
// link to the person's list of cities inside that radius; the largest radius
// a profession ever had is kept as the person's view radius. Skills,
// experience and the spy come with the abilities proper. Also the strict
// date comparisons the person rules use. Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PtrArray;
class SLPerson;
class SLSpyAbility;

struct SLProfession {
    std::string name;
    int32_t Level = 0;
    int32_t SkillsCount = 0;
    bool IsExpEnabled = true;
    float DExp = 0.0f;
    float radius = 0.0f;
    int32_t SkillsAdded = 0;
    // The person's list of cities inside the radius; null until one enters.
    PtrArray* citiesInRadius = nullptr;
};

class SLPersonAbilities {
public:
    // The professions of the person's row ("Professions": name;level;...).
    // A person without row or with a negative id gets none.
    explicit SLPersonAbilities(SLPerson* owner);
    ~SLPersonAbilities();
    SLPersonAbilities(const SLPersonAbilities&) = delete;
    SLPersonAbilities& operator=(const SLPersonAbilities&) = delete;
    SLPerson* getOwner() const { return m_owner; }

    // Below "ai_slPersonMaxProfessions" and not held yet.
    bool canAddProfession(const std::string& name) const;
    // Nothing when canAddProfession refuses. An army profession gives the
    // person an army; "Radiuses" gives it its circle.
    void addProfession(const std::string& name);
    bool hasProfession(const std::string& name) const { return getProfession(name) != nullptr; }
    SLProfession* getProfession(const std::string& name);
    const SLProfession* getProfession(const std::string& name) const;
    // Empty for an index outside the list.
    std::string getProfessionName(int32_t index) const;
    int32_t getLevelsSum() const;
    // The level of the row, as the experience tables would give it.
    void setProfessionLevel(const std::string& name, int32_t level);

    // The circle of the profession (index in the person's radius set = the
    // profession's index), then its radius.
    void addProfessionRadius(const std::string& name);
    // ZeroRad + KRad x level; a general's grows with the person's and the
    // nation's factors. Nothing for a profession not held.
    void updateProfessionRadius(const std::string& name);
    // -1 for a profession not held.
    float getProfessionRadius(const std::string& name) const;
    // At most the radius away (3D); false for a profession not held.
    bool isPointInProfessionRadius(const std::string& name, const Vector3& point) const;
    // The index of the profession's circle in the person's radius set, -1 without one.
    int32_t getCircleIndex(const std::string& name) const;

    // A spy ability comes with the profession "Spy".
    bool hasSpyAbility() const { return m_hasSpy; }
    // Null for a person without the profession "Spy".
    SLSpyAbility* getSpyAbility() const { return m_spy.get(); }
    float getLargestRadius() const { return m_largestRadius; }
    std::vector<SLProfession>& getProfessions() { return m_professions; }
    const std::vector<SLProfession>& getProfessions() const { return m_professions; }

    // The game parameters the abilities read ("PersonProfessions",
    // "Radiuses", "ProfessionLevels"); the application's unless set.
    static Attr::AttributeHandle gameParams();
    static void setGameParams(const Attr::AttributeHandle& params);

private:
    SLPerson* m_owner;
    std::vector<SLProfession> m_professions;
    // Profession index -> circle index in the person's radius set (-1 none).
    std::vector<int32_t> m_circles;
    float m_largestRadius = 0.0f;
    bool m_hasSpy = false;
    std::unique_ptr<SLSpyAbility> m_spy;
};

// Strict comparisons through the file times: every field counts.
bool isDateBefore(const SYSTEMTIME& a, const SYSTEMTIME& b);
bool isDateAfter(const SYSTEMTIME& a, const SYSTEMTIME& b);
