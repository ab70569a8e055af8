// The game's entry: "--help" prints the usage text and ends; otherwise the
// hooks of the game are joined to the application, closing signals become
// the window's close, then the process body runs.
#include "app/ProcessEntry.h"
#include "foundation/cli/GameCommandLine.h"
#include "platform/Window.h"
#include "top/AppHookRegistration.h"

int main(int argc, char** argv)
{
    setGameProgramName(argc > 0 ? argv[0] : nullptr);
    const std::string commandLine = joinArguments(argc, argv);
    if (printUsageWhenAsked(commandLine)) {
        return kExitNormal;
    }
    registerApplicationHooks();
    platform::closeWindowsOnTerminate();
    const int exitCode = runApplication(nullptr, commandLine);
    platform::standDownQuitWatchdog();
    return exitCode;
}
