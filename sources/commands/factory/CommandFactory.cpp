// The command framework's registries: made on first use, destroyed at exit.
#include "commands/factory/CommandFactory.h"

Factory<AbstractCommand>& getCommandFactory()
{
    static Factory<AbstractCommand> registry;
    return registry;
}

Factory<GlobalFunction>& getCallFunctionFactory()
{
    static Factory<GlobalFunction> registry;
    return registry;
}
