// The registries of the command framework: command kinds (what a saved
// "CmdType" names) and call-function kinds (GlobalFunction classes).
#pragma once

#include "commands/factory/Factory.h"
#include "commands/queue/AbstractCommand.h"

class GlobalFunction;

// Command kinds by type name; each creator makes the command with its factory
// defaults, and AbstractCommand::load restores the rest.
Factory<AbstractCommand>& getCommandFactory();
// GlobalFunction kinds that call-function commands run.
Factory<GlobalFunction>& getCallFunctionFactory();

// Static registration of a command kind under `name` with its creator; the
// result is kept in a static bool of its own that nobody reads.
#define KELMO_REGISTER_COMMAND_CREATOR(name, creator)                                                        \
    KELMO_REGISTER_COMMAND_AS(KELMO_REGISTRATION_JOIN(s_commandRegistered, __COUNTER__), name, creator)
// The same with the creator that makes the class with its default constructor.
#define KELMO_REGISTER_COMMAND(name, ...)                                                                    \
    KELMO_REGISTER_COMMAND_CREATOR(name, (&createDefault<AbstractCommand, __VA_ARGS__>))

#define KELMO_REGISTER_COMMAND_AS(variable, name, creator)                                                   \
    [[maybe_unused]] static const bool variable = registerCreator(getCommandFactory(), name, creator)
#define KELMO_REGISTRATION_JOIN(a, b) KELMO_REGISTRATION_JOIN_(a, b)
#define KELMO_REGISTRATION_JOIN_(a, b) a##b
