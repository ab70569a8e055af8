// The top floor joins the application to the game above it: it fills the
// application hooks with the managers, front end and tools that exist.
#pragma once

// Fills appHooks(); run once before the application is made.
void registerApplicationHooks();
