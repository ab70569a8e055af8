// Script functions of the tactical level in the registration catalogue, in
// registration order. Each creator defines its global script function and
// hands back a token. The first two are the profiler's (top/); the
// others belong to the battle's subsystems and, until those are built, log a
// warning naming themselves and do nothing.
#include "tactical/hud/TLScriptFunctions.h"
#include "top/ProfilerScriptFunctions.h"
#include "top/catalogue/Catalogue.h"

namespace {

// A row whose creator defines the global `name` with `body`.
#define KELMO_SCRIPT_FUNCTION_ROW(name, body)                                                                \
    CatalogueRow<TLScriptFunctionToken>                                                                      \
    {                                                                                                        \
        name, [] { return registerTacticalScriptFunction(name, body); }                                      \
    }
// A row whose body is TLScriptFunctions::waitingForItsSubsystem, so every waiting row differs only
// in its name. When a subsystem gets a real function, replace its row with
// KELMO_SCRIPT_FUNCTION_ROW and that function's address, and keep the row where it is in the
// array.
#define KELMO_WAITING_SCRIPT_FUNCTION_ROW(name)                                                              \
    KELMO_SCRIPT_FUNCTION_ROW(name, &TLScriptFunctions::waitingForItsSubsystem)

// Building this array registers nothing. The macro pastes each name and body into its lambda as a
// string literal and a function address, so the lambda captures nothing.
// registerTacticalScriptFunction runs only when a row's creator is called. Row order is
// registration order: moving a row moves where its function is defined in that sequence.
const CatalogueRow<TLScriptFunctionToken> kScriptFunctionRows[] = {
    KELMO_SCRIPT_FUNCTION_ROW("log_profiler_info", &logProfilerInfo),
    KELMO_SCRIPT_FUNCTION_ROW("reset_profiler_info", &resetProfilerInfo),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("kill_crew_unit"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("detach_crew"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("dbg_send_unit"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("splitFormations"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("recalcPathMap"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("show_roads"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("set_key_point_player"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("kill_unit_type"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("kill_unit_type_except"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("add_message"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("add_system_message"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("set_panels_visible"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("set_unit_id_debug"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("set_fog_of_war"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("camera_move_to_unit"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("set_new_formations"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("camera_move_to"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_units_count_in_zone"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_units_count"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_squads_count"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("create_and_add_support"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("create_and_send_support"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("set_command_squads"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_random_name_squad"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_tl_player_id_by_sl_id"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_my_player_id"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("change_units_morale"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_support_cnt"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("add_support_cnt"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("set_support_cnt"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("send_all_units_in_building"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_alive_units_in_squad"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("select_unit"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("get_unit_info"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_all_units"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_squad_units"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_player"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_squad_flags"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_squad_for"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_leader_for"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_house_no_act"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("kill_unit"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("send_selected_to"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("tl_set_unit_pos"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_name_by_id"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("add_reinforcement"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("log_squads_all"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("log_squads_for_player"),
    KELMO_WAITING_SCRIPT_FUNCTION_ROW("print_ai_squad_flags"),
};

#undef KELMO_WAITING_SCRIPT_FUNCTION_ROW
#undef KELMO_SCRIPT_FUNCTION_ROW

} // namespace

// Gives callers the script function rows, since the array itself has internal linkage and is not
// visible outside this file.
std::span<const CatalogueRow<TLScriptFunctionToken>> tacticalScriptFunctionCatalogue()
{
    // The span covers the whole array, first row to last, in declaration order. The array has
    // static storage duration, so the span stays valid for the program's lifetime.
    return kScriptFunctionRows;
}
