// Text constants set up beside the console variables, kept here so every
// reader takes them from one place. The comments name the readers.
#pragma once

// Texture of the tactical units' direction arrow (tactical units core).
inline constexpr const char* kRedArrowTexture = "redarrow.tga";
// Description file and model folder of the static road-spline manager.
inline constexpr const char* kSplineObjectsFile = "Data\\Misc\\Splines\\SplineObjects.xml";
inline constexpr const char* kTreeModelsFolder = "Data\\Objects\\Trees\\Models\\";
// The strategic map's tree file, written through the memory buffer stream.
inline constexpr const char* kStrategicTreesFile = "Data\\Objects\\Trees\\sl_trees.tre";
// Names used by the strategic level, its HUD and its persons.
inline constexpr const char* kStrategicEmptyName = "Empty";
inline constexpr const char* kPersonLevelUpName = "PersonLevelUp";
inline constexpr const char* kPersonCastName = "PersonCast";
// Overlay and panel of the loading screen, and the in-game menu's overlay.
inline constexpr const char* kSplashOverlayName = "SplashOverlay";
inline constexpr const char* kSplashPanelName = "SplashPanel";
inline constexpr const char* kGameMenuOverlayName = "GameMenu";
// The two message-box templates.
inline constexpr const char* kMsgBoxTemplate = "MsgBox";
inline constexpr const char* kMsgBoxBigTemplate = "MsgBoxBig";
// Step weights of the loading screen while the tactical level (18 steps) and
// the strategic level (5 steps) are built.
inline constexpr const char* kTacticLoadingWeights
    = "0.1  0.01 0.025 0.015 0.025 0.025  0.1  0.05  0.1  0.1  0.05  0.05  0.05  0.1  0.1  0.05  0.05  0.05";
inline constexpr const char* kStrategicLoadingWeights = "0.2 0.2 0.2 0.2 0.2";
// Month keys of the date text: index 0 is "EMPTY", then January to December
// (July's key really is "IDS_JULE").
inline constexpr const char* kMonthNames[13]
    = { "EMPTY", "IDS_JANUARY", "IDS_FEBRUARY", "IDS_MARCH", "IDS_APRIL", "IDS_MAY", "IDS_JUNE", "IDS_JULE",
          "IDS_AUGUST", "IDS_SEPTEMBER", "IDS_OCTOBER", "IDS_NOVEMBER", "IDS_DECEMBER" };
// The text tables.
inline constexpr const char* kStringsFile = "Data\\Texts\\strings.st";
inline constexpr const char* kSpecStringsFile = "Data\\Texts\\SpecStrings.st";
inline constexpr const char* kLongTextsFile = "Data\\Texts\\texts.stt";
inline constexpr const char* kArgStringsFile = "Data\\Texts\\argstrings.ast";
// Folder of screenshots.
inline constexpr const char* kScreenshotsFolder = ".\\screenshots";
// Texture of line render objects.
inline constexpr const char* kLinesTexture = "Texture_for_lines.bmp";
