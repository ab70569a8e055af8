// The game's entry: the hooks of the game are joined to the application,
// closing signals become the window's close, then the process body runs.
#include "app/ProcessEntry.h"
#include "foundation/cli/GameCommandLine.h"
#include "platform/Window.h"
#include "top/AppHookRegistration.h"

int main(int argc, char** argv)
{
    registerApplicationHooks();
    platform::closeWindowsOnTerminate();
    const int exitCode = runApplication(nullptr, joinArguments(argc, argv));
    platform::standDownQuitWatchdog();
    return exitCode;
}
