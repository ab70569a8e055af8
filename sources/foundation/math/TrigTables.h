// Sine and cosine of every whole degree, for code that turns by degrees.
#pragma once

constexpr int kTrigTableSize = 360;
constexpr float kDegreesToRadians = 0.017453292f;

extern float g_sinTable[kTrigTableSize];
extern float g_cosTable[kTrigTableSize];

// Fills both tables (entry i: sin and cos of i degrees).
void initMathTables();
