/*
 * Answers the war-declaration questions: the confirmation text names the target nation (empty
 * without one), and the blocking check records its name with SLStandInCalls and never blocks.
 */
#include "StrategicLevel/dialogs/SLDiplomacyGUI.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "gamegui/texts/CStringTable.h"

WString SLDiplomacyGUI::getWarDeclarationConfirmationText(const SLPlayer* target)
{
    const WString name = target != nullptr ? target->getNationW() : WString();
    return CStringTable::formatSpecString(
        "IDS_MSG_OnMyPlayerWarDeclarationConfirmation_1_1", name, WString(), WString());
}

bool checkWarDeclarationBlocking(const SLPlayer*, int32_t, const std::string&)
{
    SLStandInCalls::record("checkWarDeclarationBlocking");
    return false;
}
