/*
 * Maps a unit or squad to the verbosity classes its run-time type belongs to. A unit always gets
 * the TLBaseUnit bit, plus the TLManUnit bit and the soldier's role when it is a soldier, and the
 * TLTankUnit bit when it is a tank.
 */
#include "tactical/units/UnitVerbose.h"

#include "tactical/infantry/TLManUnit.h"
#include "tactical/vehicles/TLTankUnit.h"

VerboseSubject verboseSubjectOf(const TLBaseUnit& unit)
{
    VerboseSubject subject;
    subject.object = &unit;
    subject.classes = verboseClassBit(VerboseClass::TLBaseUnit);
    if (const auto* man = dynamic_cast<const TLManUnit*>(&unit)) {
        subject.classes |= verboseClassBit(VerboseClass::TLManUnit);
        // A soldier not yet given a role by its squad reports 4.
        subject.soldierRole = man->roleNumber;
    }
    if (dynamic_cast<const TLTankUnit*>(&unit) != nullptr) {
        subject.classes |= verboseClassBit(VerboseClass::TLTankUnit);
    }
    return subject;
}

VerboseSubject verboseSubjectOf(const TLBaseSquad& squad)
{
    // Squads get only the base bit; no squad subclass is checked.
    VerboseSubject subject;
    subject.object = &squad;
    subject.classes = verboseClassBit(VerboseClass::TLBaseSquad);
    return subject;
}
