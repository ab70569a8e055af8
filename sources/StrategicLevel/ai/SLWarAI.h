// SLWarAI and SLBuilderAI: the war and building parts of a nation's computer
// player, as far as the cities call them so far; they plan nothing until the
// AI plans forces and buildings. Owned by the nation's SLPlayerAI; main
// thread only.
#pragma once

class SLCity;
class SLPerson;
class SLPlayerAI;

class SLWarAI {
public:
    explicit SLWarAI(SLPlayerAI* ai)
        : m_ai(ai)
    {
    }
    // Plans forces against a rebel city the nation held.
    void putDownRebellion(SLCity* city);
    // A foreign person stands in one of the nation's city zones (noted in
    // SLStandInCalls until the war AI plans its answer).
    void onForeignPersonInZone(SLPerson* person);
    SLPlayerAI* getPlayerAI() const { return m_ai; }

private:
    SLPlayerAI* m_ai;
};

class SLBuilderAI {
public:
    explicit SLBuilderAI(SLPlayerAI* ai)
        : m_ai(ai)
    {
    }
    // Chooses and queues buildings in the city.
    void constructBuildings(SLCity* city);
    SLPlayerAI* getPlayerAI() const { return m_ai; }

private:
    SLPlayerAI* m_ai;
};
