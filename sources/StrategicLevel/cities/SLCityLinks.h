// The Lua texts the cities join into message-box buttons and log links.
// City ids come from data: each goes in as a quoted literal (luaQuote), so
// no id can change what the text does.
#pragma once

#include <string>

// Both buttons start the rebellion; the first also shows the city.
std::string rebellionQuestionActions(const std::string& cityId);
// The city's log link, a tab, and the human player's selection of it.
std::string epidemicLinkScript(const std::string& cityId);
// The first button of the "fortification done" box: the fortification is
// selected and the camera moves to it.
std::string fortificationDoneActions(const std::string& cityId);
