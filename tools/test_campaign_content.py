#!/usr/bin/env python3
"""Checks that the campaign's files are what tools/make_campaign.py makes of
tools/campaign, that GameParams.xml includes them, and that the data holds
together: plain ids, a map object for every city, one capital a nation, and
every city on the map in its own zone. Standard library only."""
import csv
import filecmp
import re
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TOOL = os.path.join(ROOT, "tools", "make_campaign.py")
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))
import make_campaign  # noqa: E402
import projection  # noqa: E402

CAMPAIGN = os.path.join(ROOT, "Data", "XmlFiles", "Campaign")


FIXTURE = os.path.join(ROOT, "tests", "fixtures", "campaign")
TEXT_FILES = ("strings.st", "SpecStrings.st", "texts.stt", "argstrings.ast")


def campaign_files():
    files = [os.path.join("Data", "XmlFiles", "Campaign", n + ".xml") for n in make_campaign.NODES]
    return files + [os.path.join("Data", "StrategicMap", "StrategicCities.xml"),
                    os.path.join("Data", "StrategicMap", make_campaign.START_SCRIPT),
                    os.path.join("Data", "XmlFiles", "PoliticalRelations.xml")]


def made_files():
    textures = [p["texture"] for p in make_campaign.read_table("professions.csv")]
    textures.append(make_campaign.FORT_RADIUS["texture"])
    fixture = campaign_files() + [os.path.join("Data", "XmlFiles", "GameParams.xml")]
    fixture += [os.path.join("Data", "Texts", name) for name in TEXT_FILES]
    figures = [os.path.join(make_campaign.FIGURES_FOLDER, f) for f in make_campaign.city_figures.made_files()]
    return (campaign_files() + [os.path.join("Data", "StrategicMap", "Radius", t) for t in textures] + figures
            + [os.path.join("tools", "texts", "campaign.txt")]
            + [os.path.join("tests", "fixtures", "campaign", f) for f in fixture])


def attribute_node(name, folder=CAMPAIGN):
    """The top node of a campaign file, as {child name: element}."""
    top = ET.parse(os.path.join(folder, name + ".xml")).getroot().find("object")
    assert top is not None and top.get("name") == name, name
    return top


def values(element):
    return {c.get("name"): c.get("value") for c in element if c.tag != "object"}


def rows_of(name, folder=CAMPAIGN):
    return {e.get("name"): values(e) for e in attribute_node(name, folder)}


def text_tables(folder):
    """{table: set of keys} of the four text files in folder."""
    def read(name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read().decode("utf-16-le")

    def records(text):
        return {r.split("\r\n", 1)[0] for r in text.split("##NEW_REC##\r\n")[1:]}

    return {"strings": set(read("strings.st")[1:].split("\r\n")[1:-1][0::2]),
            "spec": set(read("SpecStrings.st")[1:].split("\r\n")[1:-1][0::2]),
            "long": records(read("texts.stt")), "arg": records(read("argstrings.ast"))}


def sound_keys():
    top = ET.parse(os.path.join(ROOT, "Data", "XmlFiles", "mediacfg.xml")).getroot().find("object")
    fx = [e for e in top if e.get("name") == "SoundFX"][0]
    return {e.get("name"): values(e) for e in fx if e.tag == "object"}


def lua_start_table(folder):
    """The garrisons and armies of the start table, read back from its Lua text."""
    with open(os.path.join(folder, "Data", "StrategicMap", make_campaign.START_SCRIPT), encoding="utf-8") as f:
        text = f.read()
    garrisons = dict(re.findall(r'^        \["(\w+)"\] = "([^"]*)",$', text, re.M))
    armies = re.findall(
        r'^        \{ person = "(\w+)", nation = "(\w+)", city = "(\w+)", squads = "([^"]*)" \},$', text, re.M)
    return text, garrisons, armies


class CampaignContentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cities = make_campaign.read_table("cities.csv")
        cls.nations = make_campaign.read_table("nations.csv")

    def test_committed_files_are_what_the_tool_makes_every_time(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            for out in (first, second):
                result = subprocess.run([sys.executable, TOOL, out], capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)
            made = sorted(os.path.relpath(os.path.join(d, f), first)
                          for d, _, names in os.walk(first) for f in names)
            self.assertEqual(made, sorted(made_files()))
            self.assertEqual(sorted(os.listdir(CAMPAIGN)), sorted(n + ".xml" for n in make_campaign.NODES))
            for name in made:
                with self.subTest(file=name):
                    self.assertTrue(filecmp.cmp(os.path.join(first, name), os.path.join(second, name), False))
                    self.assertTrue(filecmp.cmp(os.path.join(first, name), os.path.join(ROOT, name), False),
                                    "%s differs from what tools/make_campaign.py makes" % name)

    def test_game_params_include_every_campaign_file_once(self):
        top = ET.parse(os.path.join(ROOT, "Data", "XmlFiles", "GameParams.xml")).getroot().find("object")
        included = [e.get("file") for e in top if e.tag == "include"]
        self.assertEqual(sorted(included), sorted("Data/XmlFiles/Campaign/%s.xml" % n for n in make_campaign.NODES))
        self.assertFalse({e.get("name") for e in top if e.tag == "object"} & set(make_campaign.NODES))

    def test_ids_are_plain_names(self):
        for row in self.nations:
            with self.subTest(id=row["id"]):
                self.assertRegex(row["id"], r"^[A-Za-z][A-Za-z0-9]*$")
        # A city's id names its zone's border meshes, whose stems split at the digits 0, 1 and 2.
        for row in self.cities:
            with self.subTest(id=row["id"]):
                self.assertRegex(row["id"], r"^[A-Za-z]+$")

    def test_nations_relations_and_cities_name_known_nations(self):
        ids = {n["id"] for n in self.nations}
        self.assertTrue({"Neutral", "Rebel"} <= ids)
        self.assertEqual({e.get("name") for e in attribute_node("PlayersCampaignDefault")}, ids)
        self.assertEqual({e.get("name") for e in attribute_node("Nations")}, ids)
        for node in ("RelationsCampaignDefault", "NotFormalRelations_CampaignDefault"):
            table = {e.get("name"): values(e) for e in attribute_node(node)}
            for a, row in table.items():
                for b, value in row.items():
                    with self.subTest(node=node, pair=(a, b)):
                        self.assertIn(a, ids)
                        self.assertIn(b, ids)
                        self.assertNotIn("Neutral", (a, b))
                        self.assertEqual(table[b][a], value)  # both ways alike
        types = {e.get("name"): values(e) for e in attribute_node("RelationsCampaignDefault")}
        # The wars of 4 August 1914; the others begin on their days.
        at_war = [("AustriaHungary", "Serbia")] + [("Germany", b) for b in ("France", "England", "Russia", "Belgium")]
        at_peace = [("AustriaHungary", b) for b in ("France", "England", "Russia", "Belgium")] + [("Germany", "Serbia")]
        for a, b in at_war:
            self.assertEqual(types[a][b], "Opponents", (a, b))
        for a, b in at_peace:
            self.assertNotEqual(types[a].get(b, "Neutral"), "Opponents", (a, b))
        # Belgium fights beside Russia and Serbia without a treaty with them.
        for b in ("Russia", "Serbia"):
            self.assertNotEqual(types["Belgium"].get(b, "Neutral"), "Allies", b)
        for neutral in ("Italy", "Ottoman", "Bulgaria", "Romania", "Greece"):
            self.assertNotIn(neutral, types)
        for colour in (values(e)["Color"] for e in attribute_node("PlayersCampaignDefault")):
            self.assertEqual(len([float(v) for v in colour.split()]), 3)

    def test_the_wars_of_the_record_come_on_their_days(self):
        with open(os.path.join(ROOT, "Data", "StrategicMap", make_campaign.START_SCRIPT), encoding="utf-8") as f:
            text = f.read()
        rows = re.findall(r'\{ date = \{ day = (\d+), month = (\d+), year = (\d+) \}, nation = "(\w+)", '
                          r'other = "(\w+)", type = "(\w+)", before = "(\w+)", delta = (-?\d+) \}', text)
        wars = {(int(y), int(m), int(d), a, b) for d, m, y, a, b, kind, _, _ in rows if kind == "Opponents"}
        for war in [(1914, 8, 6, "AustriaHungary", "Russia"), (1914, 8, 6, "Germany", "Serbia"),
                    (1914, 8, 12, "AustriaHungary", "France"), (1914, 8, 12, "AustriaHungary", "England"),
                    (1914, 8, 28, "AustriaHungary", "Belgium"), (1914, 10, 29, "Ottoman", "Russia"),
                    (1914, 10, 29, "Ottoman", "England"), (1914, 10, 29, "Ottoman", "France"),
                    (1915, 5, 23, "Italy", "AustriaHungary"), (1915, 10, 14, "Bulgaria", "Serbia"),
                    (1916, 8, 27, "Romania", "AustriaHungary")]:
            self.assertIn(war, wars)
        dates = [(int(y), int(m), int(d)) for d, m, y, *_ in rows]
        self.assertEqual(dates, sorted(dates))
        self.assertTrue(all(date > (1914, 8, 4) for date in dates))
        nations = {n["id"] for n in self.nations}
        self.assertTrue(all(a in nations and b in nations for _, _, _, a, b, *_ in rows))

    def test_every_row_has_its_zone_and_its_city_and_fort_objects_with_figures(self):
        objects = {}
        for o in ET.parse(os.path.join(ROOT, "Data", "StrategicMap", "StrategicCities.xml")).getroot():
            objects[(int(o.find("ObjectType").get("value")), o.find("Name").get("value"))] = o
        rows = {e.get("name"): values(e) for e in attribute_node("StrategicCitiesStartParams")}
        self.assertEqual(list(rows), [c["id"] for c in self.cities])  # zone n is the n-th city
        self.assertLessEqual(len(rows), 255)  # zone 255 is no zone's
        figures = os.path.join(ROOT, make_campaign.FIGURES_FOLDER)
        for zone, (city, row) in enumerate(rows.items()):
            with self.subTest(city=city):
                self.assertEqual(row["ZoneColour"], str(zone))
                self.assertEqual(row["ZoneId"], "IDS_" + city)
                # The city finds its figure by its id, its fortification by its zone key less "IDS_".
                for kind, name in ((0, "City_" + city), (2, "Fort_a_b_" + row["ZoneId"][4:])):
                    self.assertIn((kind, name), objects)
                    model = objects[(kind, name)].find("ObjectFileName").get("value")
                    self.assertTrue(model.endswith(".obj"), model)
                    self.assertTrue(os.path.exists(os.path.join(figures, model[:-3] + "bin")), model)
                self.assertEqual(sum(int(row[p]) for p in make_campaign.POLITICS), 100)

    def test_zone_keys_meet_the_border_meshes(self):
        top = ET.parse(os.path.join(ROOT, "Data", "StrategicMap", "StrategicBorders.dat")).getroot().find("object")
        stems = [e.get("name").split(".")[0] for e in top]
        keys = {values(e)["ZoneId"] for e in attribute_node("StrategicCitiesStartParams")}
        sides = {}
        for stem in stems:
            with self.subTest(stem=stem):
                names = [t for t in re.split("[012]", stem) if t]
                self.assertTrue(names and {"IDS_" + n for n in names} <= keys, stem)
                pair = [t for t in stem.split("0") if t]
                if len(pair) == 2:
                    sides.setdefault("IDS_" + pair[0], set()).add("IDS_" + pair[1])
        # Every zone with a neighbour faces it with a side of its own, and the neighbour faces back.
        for key, neighbours in sides.items():
            for other in neighbours:
                self.assertIn(key, sides.get(other, set()), (key, other))
        self.assertGreater(len(sides), len(keys) * 3 // 4)

    def test_every_nation_but_neutral_and_rebel_has_one_capital(self):
        rows = {e.get("name"): values(e) for e in attribute_node("StrategicCitiesStartParams")}
        for n in self.nations:
            capitals = [c for c, row in rows.items()
                        if row["Nation"] == n["id"] and "Residence" in row["Buildings"].split()]
            with self.subTest(nation=n["id"]):
                self.assertEqual(len(capitals), 0 if n["id"] in make_campaign.SPECIAL_NATIONS else 1)

    def test_persons_have_unique_keys_real_dates_and_known_nations(self):
        nations = {n["id"] for n in self.nations}
        rows = {e.get("name"): values(e) for e in attribute_node("StrategicPerson")}
        professions = {e.get("name") for e in attribute_node("PersonProfessions")}
        levels = [e.get("name") for e in attribute_node("ProfessionLevels")]
        self.assertEqual(sorted(levels, key=int), [str(i) for i in range(1, len(levels) + 1)])
        self.assertEqual(len({row["Key"] for row in rows.values()}), len(rows))
        for name, row in rows.items():
            with self.subTest(person=name):
                self.assertRegex(name, r"^[A-Za-z][A-Za-z0-9]*$")
                self.assertIn(row["Nation"], nations)
                self.assertNotIn(row["Nation"], make_campaign.SPECIAL_NATIONS)
                born, died = (tuple(reversed([int(v) for v in row[k].split(".")])) for k in ("tmBirth", "tmDead"))
                self.assertTrue(all(1 <= d[2] <= 31 and 1 <= d[1] <= 12 for d in (born, died)))
                self.assertLess(born, (1900, 1, 1))
                self.assertGreater(died, (1914, 8, 1))
                self.assertIn(int(row["dwPoliticType"]), range(1, len(make_campaign.POLITICS) + 1))
                parts = row["Professions"].split(";")
                self.assertEqual(len(parts) % 2, 0)
                self.assertTrue(all(level.isdigit() and int(level) >= 1 for level in parts[1::2]))
                self.assertTrue(all(int(level) <= len(levels) for level in parts[1::2]))
                self.assertTrue(parts and set(parts[0::2]) <= professions)

    def test_every_text_key_the_data_names_is_in_the_string_table(self):
        keys = text_tables(os.path.join(ROOT, "Data", "Texts"))["strings"]
        needed = ["IDS_NATION_%s%s" % (n["id"], s) for n in self.nations for s in ("", "_VP", "_RP")]
        rows = {e.get("name"): values(e) for e in attribute_node("StrategicCitiesStartParams")}
        needed += ["IDS_" + c for c in rows] + [row["ZoneId"] + "_zone" for row in rows.values()]
        self.assertEqual(len(set(needed)), len(needed))  # no zone text takes a city's key
        for name, row in ((e.get("name"), values(e)) for e in attribute_node("StrategicPerson")):
            needed += [row[k] for k in ("strFirstName", "strLastName") if k in row]
            needed += ["IDS_Fullname_" + name, "IDS_ShortBio_" + name]
        for name, row in ((e.get("name"), values(e)) for e in attribute_node("Units")):
            needed += [name, "IDS_" + name, "IDS_" + name.rsplit("_", 1)[0], row["SLType"] + "_desc"]
        needed += ["IDS_" + e.get("name") for e in attribute_node("StrategicCityBuildings")]
        self.assertEqual([k for k in needed if k not in keys], [])

    def test_buildings_the_cities_and_buildings_name_exist(self):
        buildings = {e.get("name"): values(e) for e in attribute_node("StrategicCityBuildings")}
        wanted = {"Residence", "Hospital", "Shipyard", "NavalBase"}
        wanted |= {"PoliticalHouse_" + p for p in make_campaign.POLITICS}
        self.assertTrue(wanted <= set(buildings))
        named = []
        for row in buildings.values():
            named += row["needToBuild"].split() + row["discoverForBuild"].split()
            self.assertGreater(int(row["buildTime"]), 0)
        for row in (values(e) for e in attribute_node("StrategicCitiesStartParams")):
            named += row["Buildings"].split() + row.get("DisabledBuildings", "").split()
        for row in (values(e) for e in attribute_node("Units")):
            named += row["NeededBuilding"].split()
        self.assertEqual(sorted(set(named) - set(buildings)), [])

    def test_science_has_four_ages_of_slotted_technologies_with_one_key_each(self):
        with open(os.path.join(ROOT, "defaults", "config.ai")) as f:
            config = dict(line.split("\t")[:2] for line in f if line.startswith("ai_"))
        slots, ages = int(config["ai_slScienceAgeTechAmount"]), int(config["ai_slScienceAgesAmount"])
        techs = {e.get("name"): values(e) for e in attribute_node("Science")}
        by_age = {}
        for name, row in techs.items():
            with self.subTest(technology=name):
                self.assertRegex(name, r"^[A-Za-z][A-Za-z0-9]*$")
                self.assertIn(int(row["Order"]), range(slots))
                self.assertGreater(int(row["Cost"]), 0)
                self.assertGreater(int(row["Time"]), 0)
                by_age.setdefault(int(row["Age"]), []).append(row)
        self.assertEqual(sorted(by_age), list(range(1, ages + 1)))
        for age, rows in by_age.items():
            with self.subTest(age=age):
                self.assertGreaterEqual(len(rows), 5)
                self.assertEqual(len({r["Order"] for r in rows}), len(rows))
                self.assertEqual([r["IsKey"] for r in rows].count("true"), 1)
        for name, row in ((e.get("name"), values(e)) for e in attribute_node("Units")):
            if row["NeededTechnology"]:
                self.assertIn(row["NeededTechnology"], techs, name)
                self.assertEqual(int(row["TechStage"]), int(techs[row["NeededTechnology"]]["Age"]), name)
        self.assertTrue(set(techs) <= text_tables(os.path.join(ROOT, "Data", "Texts"))["long"])

    def test_every_difficulty_coefficient_has_the_three_levels(self):
        table = {e.get("name"): values(e) for e in attribute_node("DifficultyCoef")}
        self.assertEqual(set(table), {"PersonExpGrowing", "PersonCost", "UnitCost", "BuildingTime", "ScienceCost"})
        for name, row in table.items():
            self.assertEqual(set(row), {"OptionsDifficulty_Easy", "OptionsDifficulty_Normal", "OptionsDifficulty_Hard"})
            self.assertTrue(all(float(v) > 0 for v in row.values()), name)

    def test_events_have_real_dates_nations_and_texts(self):
        import datetime
        records = text_tables(os.path.join(ROOT, "Data", "Texts"))["long"]
        nations = {n["id"] for n in self.nations}
        for name, row in ((e.get("name"), values(e)) for e in attribute_node("BonusEvents")):
            with self.subTest(event=name):
                self.assertEqual(len(name.split("_")), 2)
                self.assertIn(name.split("_")[0], nations)
                begin, end = (datetime.datetime.strptime(row[k], "%Y.%m.%d") for k in ("BeginDate", "EndDate"))
                self.assertLessEqual(begin, end)
                self.assertIn(row["Desc"], records)
                self.assertEqual(len(row["Params"].split(", ")) % 2, 0)
        for name, row in ((e.get("name"), values(e)) for e in attribute_node(make_campaign.HISTORIC_TABLE)):
            with self.subTest(event=name):
                # An event before the start date would greet the player on the first day.
                self.assertGreater(datetime.datetime.strptime(row["Date"], "%d.%m.%Y"),
                                   datetime.datetime.strptime(make_campaign.START_DATE, "%d.%m.%Y"))
                self.assertIn(row["Desc"], records)

    def test_configuration_fits_the_campaign(self):
        with open(os.path.join(ROOT, "defaults", "config.ai")) as f:
            config = {line.split("\t")[0]: line.split("\t")[1].strip('"') for line in f if line.startswith("ai_")}
        for name in ("ai_slPersonMaxLevel", "ai_slPersonMaxProfessions", "ai_slPersonSkillMax", "ai_slPersonWeeklyExpo",
                     "ai_slScienceAgeTechAmount", "ai_slEpidemicBase", "ai_slEpidemicRecoverChance",
                     "ai_slFortStrikeMax", "ai_slFortArtStrikeReloadDays", "ai_slCityFishRad"):
            self.assertGreater(float(config[name]), 0, name)
        for resource in ("Industry", "Education"):
            parts = config["ai_slPeaceBudgetPercentage" + resource].replace(",", " ").split()
            self.assertEqual(sorted(parts[0::2]), sorted(["Science", "Buildings", "Squads", "Persons", "Skills", "Fort"]))
            self.assertEqual(sum(int(v) for v in parts[1::2]), 100, resource)
        top = int(config["ai_slPersonMaxLevel"])
        self.assertEqual(len(list(attribute_node("ProfessionLevels"))), top)
        for name, row in ((e.get("name"), values(e)) for e in attribute_node("StrategicPerson")):
            parts = row["Professions"].split(";")
            self.assertLessEqual(sum(int(v) for v in parts[1::2]), top, name)
            self.assertLessEqual(len(parts) // 2, int(config["ai_slPersonMaxProfessions"]), name)

    def test_unit_types_are_base_and_nation_of_offered_classes(self):
        nations = {n["id"] for n in self.nations}
        templates = {e.get("name") for e in attribute_node("SquadsConstructionTemplates")}
        self.assertTrue({"soldier", "air_bomber", "air_scout", "air_fighter"} <= templates)
        classes = {}
        for name, row in ((e.get("name"), values(e)) for e in attribute_node("Units")):
            with self.subTest(type=name):
                base, nation = name.rsplit("_", 1)
                self.assertRegex(base, r"^[A-Za-z]+$")
                self.assertEqual(row["Nation"], nation)
                self.assertIn(nation, nations)
                self.assertIn(row["SLType"], templates)
                self.assertGreater(int(row["SquadSize"]), 0)
                self.assertGreater(float(row["Health"]), 0)
                # A type of a later stage waits for its technology.
                self.assertEqual(int(row["TechStage"]) > 0, row["NeededTechnology"] != "")
                classes.setdefault(nation, set()).add(row["SLType"])
        for nation in nations - set(make_campaign.SPECIAL_NATIONS):
            self.assertEqual(classes[nation], templates, nation)
        for nation in make_campaign.SPECIAL_NATIONS:
            self.assertIn("soldier", classes[nation])

    def test_every_city_and_fortification_lies_on_the_map_in_its_own_zone(self):
        with open(os.path.join(ROOT, "Data", "StrategicMap", "EuropeZones.bin"), "rb") as f:
            data = f.read()
        w, h = struct.unpack_from("<ii", data)
        zones = data[8:]
        heights = make_campaign.Heights(os.path.join(ROOT, "Data", "StrategicMap", "EuropeHeights.hmap"))
        width, depth = abs(heights.high[0] - heights.low[0]), abs(heights.high[2] - heights.low[2])
        # The zone map gives a cell's zone; the row whose "ZoneColour" it is names the city.
        owner = {int(row["ZoneColour"]): city for city, row in rows_of("StrategicCitiesStartParams").items()}
        placed = set()
        for o in ET.parse(os.path.join(ROOT, "Data", "StrategicMap", "StrategicCities.xml")).getroot():
            kind, name = o.find("ObjectType").get("value"), o.find("Name").get("value")
            city = name[len("City_"):] if kind == "0" else name[len("Fort_a_b_"):]
            t = o.find("Translate")
            x, z = float(t.get("x")), -float(t.get("z"))  # the game draws the figure at -z
            with self.subTest(kind=kind, city=city):
                zx, zy = int(x * w / width), int(-z * h / depth)
                self.assertTrue(0 <= zx < w and 0 <= zy < h)
                self.assertEqual(owner.get(zones[zy * w + zx]), city)
                placed.add((kind, city))
        self.assertEqual(placed, {(k, c["id"]) for c in self.cities for k in ("0", "2")})


def read_mesh(path):
    """(texture, vertices, indices, box) of a one-material mesh file, checked as the game reads it."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[0] == 1, path
    lines = data[1:].split(b"\n", 3)
    texture, rest = lines[1].decode(), lines[3]
    rest = rest[2 + 24 + 1 + 4:]  # two flag characters, two vectors, a flag, an integer
    count = struct.unpack_from("<I", rest)[0]
    vertices = [struct.unpack_from("<6fI2f", rest, 4 + 36 * i) for i in range(count)]
    at = 4 + 36 * count
    n = struct.unpack_from("<I", rest, at)[0]
    indices = struct.unpack_from("<%dH" % n, rest, at + 4)
    at += 4 + 2 * n
    faces = struct.unpack_from("<I", rest, at)[0]
    assert faces * 3 == n and set(struct.unpack_from("<%dI" % faces, rest, at + 4)) == {0}, path
    at += 4 + 4 * faces
    box = struct.unpack_from("<6f", rest, at)
    assert at + 24 == len(rest), path
    return texture, vertices, indices, box


class CityFiguresTest(unittest.TestCase):
    def test_figures_are_small_meshes_facing_out_with_their_palette(self):
        folder = os.path.join(ROOT, make_campaign.FIGURES_FOLDER)
        with open(os.path.join(ROOT, "defaults", "config.ai")) as f:
            config = {line.split("\t")[0]: line.split("\t")[1].strip('"') for line in f if line.startswith("ai_")}
        radius = float(config["ai_slCityFishRad"])
        models = set(make_campaign.CITY_MODELS.values()) | {make_campaign.FORT_MODEL}
        self.assertEqual(models, set(make_campaign.city_figures.FIGURES))
        for model in sorted(models):
            with self.subTest(model=model):
                texture, vertices, indices, box = read_mesh(os.path.join(folder, model[:-3] + "bin"))
                box = [v * make_campaign.city_figures.MESH_SCALE for v in box]  # as the game loads it
                self.assertTrue(os.path.exists(os.path.join(folder, texture)))
                self.assertLess(max(indices), len(vertices))
                # The figure fits its pick circle and stands up from the ground.
                self.assertLessEqual(max(box[3] - box[0], box[5] - box[2]), 2 * radius)
                self.assertGreater(box[4] - box[1], 2.0)
                for i in range(0, len(indices), 3):
                    a, b, c = (vertices[j] for j in indices[i:i + 3])
                    e1 = [b[k] - a[k] for k in range(3)]
                    e2 = [c[k] - a[k] for k in range(3)]
                    turn = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
                    # Clockwise for the game once the reader turns z: anticlockwise in the file.
                    self.assertLess(sum(turn[k] * a[3 + k] for k in range(3)), 0, (model, i))
                    self.assertTrue(all(0 <= v[7] <= 1 and 0 <= v[8] <= 1 for v in (a, b, c)))


class CampaignAdditionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.nations = {n["id"] for n in make_campaign.read_table("nations.csv")}

    def test_every_fixed_and_data_text_key_is_in_its_table(self):
        tables = text_tables(os.path.join(ROOT, "Data", "Texts"))
        needed = []
        with open(os.path.join(ROOT, "tools", "campaign", "text_keys.txt")) as f:
            needed += [tuple(line.split()) for line in f if line.strip() and not line.startswith("#")]
        needed += [("strings", "IDS_" + p) for p in make_campaign.POLITICS + ("NeutralFaction",)]
        needed += [("strings", "IDS_Person_" + p) for p in make_campaign.POLITICS + ("NeutralFaction",)]
        needed += [("strings", "IDS_Month_%d" % m) for m in range(1, 13)]
        for p in rows_of("PersonProfessions"):
            needed += [("strings", "IDS_Profession_" + p), ("long", "IDS_ProfessionDesc_" + p)]
        needed += [("arg", "IDS_DESC_" + k) for k in rows_of("PersonSkills")]
        needed += [("long", "IDS_" + b) for b in rows_of("StrategicCityBuildings")]
        needed += [("long", "IDS_BigDesc_" + t) for t in rows_of("Science")]
        needed += [("long", "IDS_TechnologyAge_%s" % row["Age"]) for row in rows_of("Science").values()]
        needed += [("long", "IDS_Startdesc_" + n) for n in self.nations - {"Rebel"}]
        self.assertGreater(len(needed), 200)
        self.assertEqual([(t, k) for t, k in needed if k not in tables[t]], [])

    def test_skills_belong_to_professions_with_one_key_skill_each(self):
        skills = rows_of("PersonSkills")
        professions = rows_of("PersonProfessions")
        self.assertIn("Assassination", skills)
        self.assertEqual(skills["Assassination"]["Profession"], "Spy")
        sounds = sound_keys()
        for name, row in skills.items():
            with self.subTest(skill=name):
                self.assertRegex(name, r"^[A-Za-z]+$")  # a timer name is the skill, "_" and more
                self.assertIn(row["Profession"], professions)
                self.assertGreater(int(row["Time"]), 0)
                self.assertIn(row["RemoveOnCityCaptureForAuthor"], ("0", "1"))
                self.assertIn(row["RemoveOnCityCaptureForNotAuthor"], ("0", "1"))
                self.assertIn(row["SoundSuccess"], sounds)
                self.assertIn(row["SoundFailure"], sounds)
        for profession in professions:
            keys = [k for k, row in skills.items() if row["Profession"] == profession and row["IsKey"] == "true"]
            self.assertEqual(len(keys), 1, profession)
        self.assertEqual(professions["Leader"].get("BonusFactor"), "0.2")
        for name, row in rows_of("StrategicPerson").items():
            parts = row["Professions"].split(";")
            for skill in filter(None, row["Skills"].split(";")):
                with self.subTest(person=name, skill=skill):
                    self.assertIn(skills[skill]["Profession"], parts[0::2])

    def test_every_change_of_relation_type_moves_the_value_and_war_lowers_it(self):
        # Without an entry a pact changes no relation type at all.
        types = ("Neutral", "Opponents", "Allies", "Protectorate")
        table = rows_of("RelationsTypes")
        for old in types:
            for new in set(types) - {old}:
                with self.subTest(change=(old, new)):
                    delta = float(table[old][new])
                    if new == "Opponents":
                        self.assertLess(delta, 0)

    def test_skill_params_are_name_and_number_pairs(self):
        for name, row in rows_of("PersonSkills").items():
            with self.subTest(skill=name):
                tokens = [t for t in re.split("[, ]", row["Params"]) if t]
                self.assertEqual(len(tokens) % 2, 0)
                self.assertTrue(all(re.match(r"^-?\d+$", v) for v in tokens[1::2]))
                self.assertGreaterEqual(int(row["Industry"]) + int(row["Education"]), 0)

    def test_every_profession_and_the_fortification_have_a_drawable_circle(self):
        radiuses = rows_of("Radiuses")
        self.assertEqual(set(radiuses), set(rows_of("PersonProfessions")) | {"Fortification"})
        with open(os.path.join(ROOT, "defaults", "config.ai")) as f:
            config = {line.split("\t")[0]: line.split("\t")[1].strip('"') for line in f if line.startswith("ai_")}
        for name, row in radiuses.items():
            with self.subTest(circle=name):
                self.assertLess(int(row["MinRadius"]), int(row["MaxRadius"]))
                if name != "Fortification":  # a level-0 circle is drawn at its true size
                    self.assertLessEqual(int(row["MinRadius"]), int(config["ai_slPersonProfessionZeroRad"]))
                for key in ("MinRadiusUC", "MaxRadiusUC", "MinRadiusUW", "MinRadiusUH", "MaxRadiusUW", "MaxRadiusUH"):
                    self.assertGreater(int(row[key]), 0, key)
                texture = os.path.join(ROOT, "Data", "StrategicMap", "Radius", row["TextureName"])
                with open(texture, "rb") as f:
                    self.assertEqual(f.read(4), b"DDS ")
        fort = radiuses["Fortification"]
        self.assertTrue(int(fort["MinRadius"]) <= float(config["ai_slFortBattleRad"]) <= int(fort["MaxRadius"]))

    def test_buildings_bonuses_undo_each_other_and_name_known_sounds(self):
        sounds = sound_keys()
        for name, row in rows_of("StrategicCityBuildings").items():
            with self.subTest(building=name):
                self.assertIn(row["SoundSuccess"], sounds)
                if "Bonus" in row:
                    self.assertEqual(row["Bonus"].replace(" + %n%", " - %n%"), row["OnRemoveBonus"])
                    self.assertIn("'%city%'", row["Bonus"])
                    key, value = row["Params"].split(", ")
                    self.assertEqual((key, str(int(value))), ("n", value))

    def test_start_table_garrisons_every_city_with_squads_of_its_nation(self):
        text, garrisons, armies = lua_start_table(ROOT)
        self.assertIn('events = "%s",' % make_campaign.HISTORIC_TABLE, text)
        self.assertIn("date = { day = 4, month = 8, year = 1914 },", text)
        cities = rows_of("StrategicCitiesStartParams")
        units = rows_of("Units")
        persons = rows_of("StrategicPerson")
        self.assertEqual(set(garrisons), {c for c, row in cities.items() if row["Nation"] != "Rebel"})
        self.assertGreater(len(armies), 15)
        places = [(c, cities[c]["Nation"], squads) for c, squads in garrisons.items()]
        relations = rows_of("RelationsCampaignDefault")
        for person, hiring, city, squads in armies:
            nation, owner = persons[person]["Nation"], cities[city]["Nation"]
            with self.subTest(person=person):  # hired by its nation, in a city of its own or of an ally
                self.assertEqual(hiring, nation)
                self.assertTrue(owner == nation or relations[nation].get(owner) == "Allies", (nation, owner))
                self.assertIn("General", persons[person]["Professions"].split(";")[0::2])
            places.append((city, persons[person]["Nation"], squads))
        for city, nation, squads in places:
            with self.subTest(city=city, squads=squads):
                total = 0
                for item in squads.split(" "):
                    kind, count = item.split("|")
                    self.assertEqual(units[kind]["Nation"], nation)
                    self.assertEqual(units[kind]["TechStage"], "0")
                    total += int(count)
                self.assertLessEqual(total, 50)  # an army holds at most 50 squads
        self.assertEqual(len({p for p, _, _, _ in armies}), len(armies))

    def test_political_relations_split_the_other_six_into_three_blocs(self):
        root = ET.parse(os.path.join(ROOT, "Data", "XmlFiles", "PoliticalRelations.xml")).getroot()
        self.assertEqual(root.tag, "All")
        rows = root.find("PoliticalRelations").findall("PoliticalSystem")
        self.assertEqual([r.find("PoliticalSystem").get("value") for r in rows], list(make_campaign.POLITICS))
        for r in rows:
            name = r.find("PoliticalSystem").get("value")
            blocs = [r.find(b).get("value").split(";") for b in ("Conformists", "Opportunists", "Dissidents")]
            with self.subTest(politics=name):
                named = sum(blocs, [])
                self.assertEqual(sorted(named), sorted(set(make_campaign.POLITICS) - {name}))

    def test_political_systems_name_their_texts_and_give_every_number_the_texts_show(self):
        systems = rows_of("PoliticalSystems")
        self.assertEqual(sorted(systems), sorted(make_campaign.POLITICS))
        with open(os.path.join(ROOT, "Data", "Texts", "texts.stt"), "rb") as f:
            records = f.read().decode("utf-16-le").split("##NEW_REC##\r\n")[1:]
        bodies = {r.split("\r\n", 1)[0]: r for r in records}
        for name, row in systems.items():
            with self.subTest(politics=name):
                tokens = [t for t in re.split("[, ]", row["Params"]) if t]
                self.assertEqual(len(tokens) % 2, 0)
                params = dict(zip(tokens[0::2], tokens[1::2]))
                self.assertEqual(len(params), len(tokens) // 2)  # the first of a name wins: none twice
                self.assertTrue(all(re.match(r"^\d+$", v) and int(v) > 0 for v in params.values()))
                shown = set()
                for key in (row["Pluses"], row["Minuses"]):
                    self.assertIn(key, bodies)
                    shown |= set(re.findall(r"%(\w+)%", bodies[key]))
                self.assertEqual(shown, set(params))

    def test_historic_quests_ask_their_nation_for_a_city_it_lacks_at_the_start(self):
        import datetime
        quests = rows_of("Quests")
        self.assertTrue(quests)
        cities = rows_of("StrategicCitiesStartParams")
        records = text_tables(os.path.join(ROOT, "Data", "Texts"))["long"]
        sounds = sound_keys()
        day, month, year = (int(v) for v in make_campaign.START_DATE.split("."))
        for name, row in quests.items():
            with self.subTest(quest=name):
                nation = name.split("_")[0]
                self.assertIn(nation, self.nations)
                self.assertEqual(row["Type"], "Historic")
                self.assertGreaterEqual(datetime.datetime.strptime(row["Date"], "%Y.%m.%d"),
                                        datetime.datetime(year, month, day))
                self.assertGreater(int(row["Time"]), 0)
                tokens = [t for t in re.split("[, ]", row["Params"]) if t]
                params = dict(zip(tokens[0::2], tokens[1::2]))
                self.assertEqual(params["nation"], nation)
                self.assertNotEqual(cities[params["city"]]["Nation"], nation)
                for field in ("AvailableCondition", "Conditions", "Bonus"):
                    self.assertTrue(set(re.findall(r"%(\w+)%", row[field])) <= set(params), field)
                for field in ("AvailableCondition", "Conditions"):
                    self.assertTrue(row[field].startswith("sl_quests_check_condition = function()"), field)
                self.assertIn(row["Desc"], records)
                self.assertIn(row["BonusDesc"], records)
                self.assertIn(row["SoundSuccess"], sounds)
                self.assertIn(row["SoundFailure"], sounds)

    def test_sounds_the_code_names_are_configured_with_their_files(self):
        sounds = sound_keys()
        wanted = ["SeaMode", "SelectCity", "Recruit_infantry", "Research_finished", "Level-up"]
        wanted += [n + "_defeat" for n in self.nations - set(make_campaign.SPECIAL_NATIONS)]
        for key in wanted:
            with self.subTest(sound=key):
                path = sounds[key]["Path"]
                self.assertTrue(os.path.exists(os.path.join(ROOT, "Data", "Media", "SndFx", path + "1.wav")))

    def test_fixture_campaign_is_a_small_campaign_that_holds_together(self):
        data = os.path.join(FIXTURE, "Data", "XmlFiles", "Campaign")
        nations = set(rows_of("Nations", data))
        self.assertEqual(len(nations - set(make_campaign.SPECIAL_NATIONS)), 3)
        self.assertTrue(set(make_campaign.SPECIAL_NATIONS) <= nations)
        cities = rows_of("StrategicCitiesStartParams", data)
        self.assertEqual(len(cities), 5)
        self.assertEqual({row["Nation"] for row in cities.values()} - nations, set())
        top = ET.parse(os.path.join(FIXTURE, "Data", "XmlFiles", "GameParams.xml")).getroot().find("object")
        self.assertEqual(sorted(e.get("file") for e in top if e.tag == "include"),
                         sorted("Data/XmlFiles/Campaign/%s.xml" % n for n in make_campaign.NODES))
        persons = rows_of("StrategicPerson", data)
        self.assertTrue(persons and all(row["Nation"] in nations for row in persons.values()))
        techs = set(rows_of("Science", data))
        buildings = set(rows_of("StrategicCityBuildings", data))
        for name, row in rows_of("Units", data).items():
            self.assertIn(row["Nation"], nations, name)
            self.assertTrue(row["NeededTechnology"] in techs | {""}, name)
        for row in cities.values():
            self.assertTrue(set(row["Buildings"].split() + row.get("DisabledBuildings", "").split()) <= buildings)
        _, garrisons, armies = lua_start_table(FIXTURE)
        units = rows_of("Units", data)
        self.assertEqual(set(garrisons), set(cities))
        self.assertTrue(armies)
        for city, squads in [(c, s) for _, _, c, s in armies] + list(garrisons.items()):
            self.assertIn(city, cities)
            self.assertTrue(all(item.split("|")[0] in units for item in squads.split()), squads)
        tables = text_tables(os.path.join(FIXTURE, "Data", "Texts"))
        needed = ["IDS_NATION_" + n for n in nations] + ["IDS_" + c for c in cities] + list(units)
        needed += ["IDS_Fullname_" + p for p in persons]
        self.assertEqual([k for k in needed if k not in tables["strings"]], [])


if __name__ == "__main__":
    unittest.main()
