#!/usr/bin/env python3
"""Cases of the floor check (check-floors.py) on small trees of its own."""

import importlib.util
import os
import tempfile
import unittest

spec = importlib.util.spec_from_file_location(
    "check_floors", os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-floors.py")
)
check_floors = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_floors)

LAYERS = """# Floors
## Floors
| floor | folders | what |
|---|---|---|
| 0 | `platform` | p |
| 1 | `foundation` | f |
| 5 | `app` `gamegui` | a |
| 6 | `StrategicLevel/*` `tactical/*` | levels |
| 8 | `top` `main.cpp` | top |
## Apart
| folders | folders |
|---|---|
| `StrategicLevel/*` | `tactical/*` |
## Floors inside `StrategicLevel`
| floor | folders | what |
|---|---|---|
| 1 | `map` | map |
| 3 | `actors` `cities` | model |
| 6 | `hud` | screens |
## Exceptions
| file | includes | reason | removed by |
|---|---|---|---|
| `StrategicLevel/cities/Old.cpp` | `StrategicLevel/hud/Bar.h` | the city refreshes the bar | issue 1 |
## Libraries
| library | headers | folders |
|---|---|---|
| SDL2 | `SDL.h` `SDL_*` | `platform` |
| POSIX | `unistd.h` `sys/*` | `platform` |
| GoogleTest | `gtest/*` | none |
## Raw Lua
| folders |
|---|
| `platform/lua` |
"""


def run(files):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "LAYERS.md"), "w") as f:
            f.write(LAYERS)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return check_floors.check(root)


BASE = {
    "platform/Window.h": "#pragma once\n",
    "platform/lua/LuaState.h": "#pragma once\n",
    "foundation/log/Log.h": "#pragma once\n",
    "app/App.h": "#pragma once\n",
    "gamegui/Panel.h": "#pragma once\n",
    "StrategicLevel/map/Map.h": "#pragma once\n",
    "StrategicLevel/actors/Person.h": "#pragma once\n",
    "StrategicLevel/hud/Bar.h": "#pragma once\n",
    "StrategicLevel/cities/Old.cpp": '#include "StrategicLevel/hud/Bar.h"\n',
    "tactical/units/Unit.h": "#pragma once\n",
}


class FloorCheck(unittest.TestCase):
    def problems_of(self, path, text):
        files = dict(BASE)
        files[path] = text
        return run(files)

    def test_allowed_includes(self):
        cases = [
            ("foundation/log/Log.cpp", '#include "platform/Window.h"\n'),
            ("app/App.cpp", '#include "gamegui/Panel.h"\n'),
            ("gamegui/Panel.cpp", '#include "app/App.h"\n'),
            ("StrategicLevel/hud/Bar.cpp", '#include "StrategicLevel/actors/Person.h"\n#include "StrategicLevel/map/Map.h"\n'),
            ("StrategicLevel/cities/City.cpp", '#include "StrategicLevel/actors/Person.h"\n'),
            ("StrategicLevel/cities/Old.cpp", '#include "StrategicLevel/hud/Bar.h"\n'),
            ("tactical/hud/Hud.cpp", '#include "tactical/units/Unit.h"\n'),
            ("main.cpp", '#include "tactical/units/Unit.h"\n#include "app/App.h"\n'),
            ("top/Catalogue.cpp", '#include "StrategicLevel/map/Map.h"\n'),
            ("platform/Window.cpp", "#include <SDL.h>\n#include <sys/socket.h>\n#include <vector>\n"),
            ("platform/lua/LuaState.cpp", "void f() { lua_pushstring(L, s); }\n"),
            ("app/App.cpp", "// lua_pushstring(L, s) was here\nconst char* t = \"lua_call(\";\nlua_State* L;\n"),
        ]
        for path, text in cases:
            with self.subTest(path=path):
                self.assertEqual(self.problems_of(path, text), [])

    def test_refused(self):
        cases = [
            ("platform/Window.cpp", '#include "foundation/log/Log.h"\n', "climbs from platform (floor 0) to foundation (floor 1)"),
            ("foundation/A.cpp", '\n#include "tactical/units/Unit.h"\n', "A.cpp:2: \"tactical/units/Unit.h\" climbs"),
            ("tactical/units/Unit.cpp", '#include "top/Catalogue.h"\n', "is not a file below sources/"),
            ("tactical/units/Unit.cpp", '#include "StrategicLevel/map/Map.h"\n', "tactical/units and StrategicLevel/map are set apart"),
            ("StrategicLevel/map/Map.cpp", '#include "tactical/units/Unit.h"\n', "are set apart"),
            ("StrategicLevel/actors/Person.cpp", '#include "StrategicLevel/hud/Bar.h"\n', "climbs from StrategicLevel/actors (floor 3) to StrategicLevel/hud (floor 6)"),
            ("StrategicLevel/cities/New.cpp", '#include "StrategicLevel/hud/Bar.h"\n', "climbs from StrategicLevel/cities"),
            ("StrategicLevel/ui/Panel.cpp", "\n", "the folder StrategicLevel/ui is not in the floor table of StrategicLevel"),
            ("app/App.cpp", '#include "Panel.h"\n', "is not a file below sources/"),
            ("physics/Body.cpp", "\n", "the folder physics is not in the floor table"),
            ("app/App.cpp", "#include <SDL.h>\n", "<SDL.h> of SDL2 is for platform only"),
            ("app/App.cpp", "#  include <sys/mman.h>\n", "<sys/mman.h> of POSIX is for platform only"),
            ("platform/Test.cpp", "#include <gtest/gtest.h>\n", "<gtest/gtest.h> of GoogleTest is not for sources/"),
            ("tactical/hud/Hud.cpp", "int f(lua_State* L) {\n  return luaL_checkint (L, 1);\n}\n", "Hud.cpp:2: raw Lua (luaL_checkint)"),
            ("app/App.cpp", "x = LUA_GLOBALSINDEX;\n", "raw Lua (LUA_GLOBALSINDEX)"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, expected=expected):
                problems = self.problems_of(path, text)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])

    def test_an_exception_no_longer_needed_is_refused(self):
        files = dict(BASE)
        files["StrategicLevel/cities/Old.cpp"] = '#include "StrategicLevel/actors/Person.h"\n'
        problems = run(files)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("is no longer needed", problems[0])

    def test_an_exception_names_its_reason_and_issue(self):
        text = LAYERS.replace("| the city refreshes the bar | issue 1 |", "|  | issue 1 |")
        with self.assertRaises(ValueError):
            check_floors.Layers(text)

    def test_the_repository_table_reads(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sources")
        with open(os.path.join(root, "LAYERS.md"), encoding="utf-8") as f:
            layers = check_floors.Layers(f.read())
        self.assertEqual(layers.floor_of("platform/d3d9/DeviceCore.cpp"), ("platform", 0))
        self.assertEqual(layers.floor_of("tactical/units/TLBaseUnit.h"), ("tactical/units", 6))
        self.assertEqual(layers.floor_of("StrategicLevel/ai/SLPlayerAI.h"), ("StrategicLevel/ai", 6))
        self.assertEqual(layers.floor_of("main.cpp"), ("main.cpp", 9))
        self.assertTrue(layers.set_apart("StrategicLevel/map", "tactical/units"))
        inner = lambda path: layers.inner_floor_of(path)[2]
        self.assertLess(inner("StrategicLevel/map/GameDate.h"), inner("StrategicLevel/objects/SLGameObject.h"))
        self.assertLess(inner("StrategicLevel/actors/SLPerson.h"), inner("StrategicLevel/ai/SLWarAI.h"))
        self.assertEqual(inner("StrategicLevel/actors/SLPerson.h"), inner("StrategicLevel/game/SLGame.h"))
        self.assertLess(inner("StrategicLevel/script/SLPersonSC.h"), inner("StrategicLevel/visuals/SLCamera.h"))
        self.assertLess(inner("StrategicLevel/dialogs/SLPersonGUI.h"), inner("StrategicLevel/control/SLMapInput.h"))
        self.assertLess(inner("StrategicLevel/control/SLMapInput.h"), inner("StrategicLevel/level/CStrategicLevel.h"))
        self.assertLess(layers.floor_of("tactical/units/x.h")[1], layers.floor_of("battle/x.h")[1])
        self.assertLess(layers.floor_of("render/x.h")[1], layers.floor_of("gui_elements/x.h")[1])
        self.assertLess(layers.floor_of("gui_elements/x.h")[1], layers.floor_of("app/x.h")[1])
        self.assertLess(layers.floor_of("autotests/x.h")[1], layers.floor_of("top/x.h")[1])
        self.assertEqual(layers.library_of("lua.hpp")[1], ["platform"])
        self.assertEqual(layers.library_of("SDL_video.h")[1], ["platform"])


if __name__ == "__main__":
    unittest.main()
