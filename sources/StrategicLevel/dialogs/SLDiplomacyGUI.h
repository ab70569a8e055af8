// SLDiplomacyGUI: the diplomacy window. So far the two answers the map
// controls ask of it before a commander attacks another nation: the text
// that asks to declare war, and whether an agreement blocks the war. The
// window itself, its pact lists and the blockings come with the diplomacy
// dialogs. Main thread only.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>

class SLPlayer;

class SLDiplomacyGUI {
public:
    // The question to declare war on the target and its allies (so far the
    // target alone): "IDS_MSG_OnMyPlayerWarDeclarationConfirmation_1_1"
    // with the target's name.
    static WString getWarDeclarationConfirmationText(const SLPlayer* target);
};

// True when an agreement of that kind blocks a war on the player; it then
// shows a box with the key's text. No agreement blocks anything yet.
bool checkWarDeclarationBlocking(const SLPlayer* player, int32_t agreementKind, const std::string& textKey);
