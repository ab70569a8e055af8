/*
 * Builds the Lua action texts for city message boxes and links. Each one puts the city id in
 * through luaQuote and joins it with cityLinkScript or a fortification camera move.
 */
#include "StrategicLevel/cities/SLCityLinks.h"

#include "StrategicLevel/messages/SLMessageManager.h"
#include "foundation/text/LuaQuote.h"

std::string rebellionQuestionActions(const std::string& cityId)
{
    const std::string start = "sl_get_city(" + luaQuote(cityId) + "):start_rebellion(true)";
    return "MsgBox/Yes|" + start + cityLinkScript(cityId) + "|MsgBox/No|" + start;
}

std::string epidemicLinkScript(const std::string& cityId)
{
    return cityLinkScript(cityId) + "\tSL:get_my_player():select_city(" + luaQuote(cityId) + ",false)";
}

std::string fortificationDoneActions(const std::string& cityId)
{
    // Eight tabs separate the selection from the camera move.
    return "Yes|local city = sl_get_city(" + luaQuote(cityId) + ") city:select_fortification(false) "
        + std::string(8, '\t') + "SL:move_camera_to(city:get_fort_pos())";
}
