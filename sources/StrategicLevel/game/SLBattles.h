// SLBattles: what the model asks of the battle hand-over, which stands above
// both levels and so is known here only by this interface. The hand-over
// keeps its state (0 idle, 1 requested, 2 running, 3 over, 4 result
// applied, 5 as the hand-over defines it) and the last battle asked for.
// The registration catalogue names what makes it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class SLCity;
class SLPerson;

class SLBattles {
public:
    // Flags of attackCity.
    enum : uint32_t { kAutomatic = 0x1 };

    using Maker = std::unique_ptr<SLBattles> (*)();

    virtual ~SLBattles() = default;

    // The person's army against the city's garrison; true when the
    // attacker won.
    virtual bool attackCity(SLCity* city, SLPerson* attacker, uint32_t flags) = 0;
    // The attacker's army against the target person's; true when the
    // attacker won.
    virtual bool attackSquad(SLPerson* attacker, SLPerson* target) = 0;

    // A new hand-over from the registered maker; null without one.
    static std::unique_ptr<SLBattles> make();
    static void setMaker(Maker maker) { s_maker = maker; }
    // The game's hand-over, else one of the process's own; null only
    // without a maker.
    static SLBattles* current();
    // The state of the hand-over whose battle is being applied, else 0.
    static int32_t stateInHand() { return s_inHand != nullptr ? s_inHand->state : 0; }

    // Whether the battle dialog is open, waiting for the human player's
    // choice: orders that would start another battle wait meanwhile.
    static bool isDialogShown() { return s_dialogShown; }
    static void setDialogShown(bool shown) { s_dialogShown = shown; }

    int32_t state = 0;
    // The last battle asked for: the city (null for one between persons),
    // the attacker and the attacked person.
    SLCity* lastCity = nullptr;
    SLPerson* lastAttacker = nullptr;
    SLPerson* lastTarget = nullptr;

protected:
    // While a battle's result is applied, it is the one in hand (nested
    // battles restore the outer one).
    class InHand {
    public:
        explicit InHand(const SLBattles* battles)
            : m_outer(s_inHand)
        {
            s_inHand = battles;
        }
        ~InHand() { s_inHand = m_outer; }
        InHand(const InHand&) = delete;
        InHand& operator=(const InHand&) = delete;

    private:
        const SLBattles* m_outer;
    };

private:
    static inline Maker s_maker = nullptr;
    static inline const SLBattles* s_inHand = nullptr;
    static inline bool s_dialogShown = false;
};
