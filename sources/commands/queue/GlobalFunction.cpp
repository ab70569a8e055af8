/*
 * Base defaults: setParameters discards its tree and check answers false.
 */
#include "commands/queue/GlobalFunction.h"

void GlobalFunction::setParameters(const SharedPtr<Attr::AbstractAttribute>& /*parameters*/)
{
}

bool GlobalFunction::check(void* /*argument*/)
{
    return false;
}
