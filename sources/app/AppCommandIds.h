#pragma once

#include "platform/WinTypes.h"

// Menu command ids the main window answers: the loop sends Alt+Enter's as a
// command, the window procedure handles it.
constexpr UINT kAltEnterCommand = 40003;
constexpr UINT kIgnoredCommand = 40006;
