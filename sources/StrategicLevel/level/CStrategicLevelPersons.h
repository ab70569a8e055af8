// The persons behind the cities' and construction's person calls
// (SLPersonHooks, SLHiringServices): the level installs them when it is
// built and takes them back when it goes, so that cities, captures, forts
// and hiring work on the real persons of the person manager. Tests of those
// parts install them over a person manager of their own. Main thread only.
#pragma once

namespace strategic_persons {

// Fills both tables with the persons' own answers.
void installPersonServices();
// Both tables back to none.
void removePersonServices();

} // namespace strategic_persons
