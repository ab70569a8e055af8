// The configuration files: "config.cfg", "config.ai", "config.options" and
// "config.own", read in that order at engine start-up (a later file has the
// last word) and written back at shut-down when their save mask is not 0.
//
// Files are found through the virtual file system, else on disk in the
// current folder or its "config" folder. A missing file is skipped quietly;
// problems inside a file are logged with its name and line, and what was read
// before stays set.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct ConfigFile {
    const char* name;
    uint32_t saveMask; // 0: read only
};

// The game's list, in reading order; only "config.options" is written (mask 4).
std::span<const ConfigFile> gameConfigFiles();

// Reads one file into the known variables. False when it was not found.
bool loadConfigFile(const std::string& name);
// Writes the variables whose flags share a bit with the mask into the file
// where it was found, else into "config\" + name. The old file is replaced
// only once the new text is written whole. False (logged) on failure.
bool saveConfigFile(const std::string& name, uint32_t mask);

// Reads every file of the list in order.
void loadConfigFiles(std::span<const ConfigFile> files);
// Writes every file of the list whose mask is not 0.
void saveConfigFiles(std::span<const ConfigFile> files);

// The value the shipped files give a variable where the catalogue's default
// leaves a feature inert (the strategic map's files, its camera's limits,
// the keeping of the previous log);
// null for every other variable, which ships at its default.
const char* shippedValue(const std::string& name);

// The text shipped for each file of the game's list (defaults/): the
// writer's lines for the catalogue's values, settings in "config.cfg",
// tuning and diplomacy values in "config.ai", the options in
// "config.options", and nothing but a comment in "config.own". A value is
// the default, except where shippedValue names another (a debug variable is
// written only then). Values whose written form would not read back exactly
// (floats with more than three decimals) are left out. So reading the files
// sets each variable to its default, or to its shipped value where there is
// one: those are the only values the files change.
std::string defaultConfigText(const std::string& name);
