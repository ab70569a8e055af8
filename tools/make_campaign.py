#!/usr/bin/env python3
"""Makes the 1914 campaign's data from the tables in tools/campaign.

    tools/make_campaign.py [repository root to write into, default this one]

Reads the tables of tools/campaign (nations, relations, cities, persons,
professions, levels, skills, units, buildings, sciences, difficulty, bonus
and historic events, politics, garrisons, armies, relation types, historic quests and the dated wars
and alliances of the record). The strategic map's
zones are made from cities.csv in its order: zone n is the n-th city, its "ZoneColour"; its
zone key ("ZoneId") is "IDS_" + the city's id, as the border meshes name the zone.
Writes

    Data/XmlFiles/Campaign/<node>.xml   one game-parameter node a file, each
                                        included by Data/XmlFiles/GameParams.xml
    Data/XmlFiles/PoliticalRelations.xml  how each politics sees the others
    Data/StrategicMap/StrategicCities.xml  the cities' and forts' map objects
    Data/StrategicMap/sl_campaign_1914.lua  the start table of the strategic
                                        start script: date, events, garrisons,
                                        the commanders' armies and the wars
                                        and alliances of the record by date
    Data/StrategicMap/Radius/*.dds      the rings of the radius circles
    Data/StrategicMap/Models/           the figures of cities and fortifications
                                        (tools/models/city_figures.py)
    tools/texts/campaign.txt            the campaign's English texts, a topic
                                        of tools/make_texts.py (run it next)
    tests/fixtures/campaign/            a small campaign (three nations with
                                        "Neutral" and "Rebel", five cities) as
                                        a game folder of its own, texts made

Cities are placed with the map's own projection (tools/content/projection.py)
at the height of the map's height grid. Standard library only; the output is
the same bytes on every run.
"""
import csv
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
TABLES = os.path.join(HERE, "campaign")
sys.path.insert(0, os.path.join(HERE, "content"))
sys.path.insert(0, os.path.join(HERE, "models"))
import city_figures  # noqa: E402
import projection  # noqa: E402

# The political types in the order of the game's politics ids.
POLITICS = ("Communism", "Fascism", "Monarchism", "Oligarchism", "Anarchism", "Socialism", "Democracy")
SPECIAL_NATIONS = ("Neutral", "Rebel")
# The historic events' table, chosen by the start script with "sl_set_events".
HISTORIC_TABLE = "HistoricEvents1914"
# Nodes written, each to Data/XmlFiles/Campaign/<node>.xml.
NODES = ("Nations", "PlayersCampaignDefault", "RelationsCampaignDefault", "NotFormalRelations_CampaignDefault",
         "RelationsTypes",
         "StrategicCitiesStartParams", "StrategicPerson", "PersonProfessions", "PersonSkills", "ProfessionLevels",
         "Radiuses",
         "Units", "SquadsConstructionTemplates", "StrategicCityBuildings", "Science",
         "DifficultyCoef", "BonusEvents", HISTORIC_TABLE, "PoliticalSystems", "Quests")
# The figures of the map objects (tools/models/city_figures.py), a city's by its role.
CITY_MODELS = {"capital": "sl_capital.obj", "port": "sl_port.obj", "fortress": "sl_fortress_city.obj",
               "city": "sl_city.obj"}
FORT_MODEL = "sl_fort.obj"
FIGURES_FOLDER = os.path.join("Data", "StrategicMap", "Models")
# A fortification stands this far from its city, in its zone, where its pick circle
# ("ai_slCityFishRad", 24) meets no city's; the nearest spot of its zone otherwise.
FORT_DISTANCES = (48, 40, 32, 24)
FORT_CLEARANCE = 48
# Starting size of a city in thousands, by its role, until the table gives its own.
POPULATION = {"capital": 2000, "port": 600, "fortress": 300, "city": 400}
PORT_BUILDINGS = ("Shipyard", "NavalBase")
# Display names of the politics, in the words of 1914.
POLITICS_NAMES = {"Communism": "Communism", "Fascism": "Nationalism", "Monarchism": "Monarchy",
                  "Oligarchism": "Oligarchy", "Anarchism": "Anarchism", "Socialism": "Socialism",
                  "Democracy": "Democracy", "NeutralFaction": "Non-party"}
# The four ages of the technologies, as "Age" numbers them.
TECH_AGES = (
    ("The war of movement", "1914: railways, quick-firing guns and the first aeroplanes carry the armies into the field."),
    ("The trenches", "1915: the fronts dig in; gas, steel helmets and armed aeroplanes answer the deadlock."),
    ("The battles of material", "1916: tanks, barrages and the factories at full stretch decide the great battles."),
    ("The last offensives", "1917-1918: new tactics, bombers and lorries break the fronts open again."))
# A follower of each politics, in the order of POLITICS.
POLITICS_PERSONS = ("communist", "nationalist", "monarchist", "oligarch", "anarchist", "socialist", "democrat")
# The start table of the strategic start script, in Data/StrategicMap; the game starts on this day.
START_SCRIPT = "sl_campaign_1914.lua"
START_DATE = "4.8.1914"
# The fortification's battle circle, "Radiuses.Fortification", beside the professions' circles.
FORT_RADIUS = {"texture": "sl_radius_fortification.dds", "colour": "A0783C", "min_radius": 100, "max_radius": 600,
               "min_count": 24, "max_count": 96}
RADIUS_TEXTURE_SIZE = 32
# The fixture campaign: three nations with "Neutral" and "Rebel", five cities, a few persons, units,
# buildings and technologies.
FIXTURE = {
    "nations": ("Germany", "France", "Russia", "Neutral", "Rebel"),
    "cities": ("Berlin", "Metz", "Paris", "Petrograd", "Amsterdam"),
    "persons": ("Joffre", "Moltke", "CrownPrinceWilhelm", "Nicholas", "Nicolai"),
    "units": ("Infantry", "Cavalry", "MachineGun", "FieldGun", "Howitzer", "Scout"),
    "buildings": ("Residence", "Barracks", "Factory", "Hospital", "Shipyard", "NavalBase", "PoliticalHouse_Democracy",
                  "PoliticalHouse_Monarchism"),
    "sciences": ("Mobilisation", "FieldTelephone", "QuickFiringGuns", "HeavyArtillery"),
}


def read_table(name):
    with open(os.path.join(TABLES, name), newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def xml_text(value):
    return (str(value).replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;"))


class Node:
    """An attribute object; children are written in name order, as the game keeps them."""

    def __init__(self, name):
        self.name = name
        self.children = {}

    def object(self, name):
        child = self.children.setdefault(name, Node(name))
        assert isinstance(child, Node), name
        return child

    def value(self, kind, name, value):
        assert name not in self.children, name
        self.children[name] = (kind, value)

    def lines(self, depth):
        pad = "    " * depth
        if not self.children:
            return ['%s<object name="%s" />' % (pad, xml_text(self.name))]
        out = ['%s<object name="%s">' % (pad, xml_text(self.name))]
        for name in sorted(self.children, key=lambda n: n.encode("utf-8")):
            child = self.children[name]
            if isinstance(child, Node):
                out += child.lines(depth + 1)
            else:
                kind, value = child
                out.append('%s    <%s name="%s" value="%s" />' % (pad, kind, xml_text(name), xml_text(value)))
        out.append("%s</object>" % pad)
        return out


def attribute_file(node):
    return "\n".join(['<?xml version="1.0" standalone="yes" ?>', "<root>"] + node.lines(1) + ["</root>", ""])


def colour_text(hex_colour):
    return " ".join("%.3f" % (int(hex_colour[i:i + 2], 16) / 255.0) for i in (0, 2, 4))


def nation_nodes(nations, relations):
    players = Node("PlayersCampaignDefault")
    table = Node("Nations")
    for n in nations:
        p = players.object(n["id"])
        p.value("integer", "Industry", int(n["industry"]))
        p.value("integer", "Science", int(n["science"]))
        p.value("string", "Color", colour_text(n["colour"]))
        p.value("boolean", "IsPersonHiring", "true" if n["hiring"] == "1" else "false")
        t = table.object(n["id"])
        t.value("string", "Nation", n["id"])
        t.value("string", "PersonChip", n["chip"])
        # The mini-map's city icon, a material of tools/make_sl_interface_textures.py.
        t.value("string", "IconCityMiniMap", "mm_city_" + n["id"])
    types = Node("RelationsCampaignDefault")
    values = Node("NotFormalRelations_CampaignDefault")
    # Each pair is set one way at a time by the game, so both ways are written.
    for r in relations:
        for a, b in ((r["nation"], r["other"]), (r["other"], r["nation"])):
            types.object(a).value("string", b, r["type"])
            values.object(a).value("integer", b, int(r["value"]))
    return [table, players, types, values]


def key_skills(skills):
    return {k["profession"]: k["id"] for k in skills if k["key"] == "1"}


def person_skills(person, keys):
    """A person starts with the key skill of every profession it holds at level 2 or more."""
    parts = person["professions"].split(";")
    return [keys[name] for name, level in zip(parts[0::2], parts[1::2]) if int(level) >= 2 and name in keys]


def relation_types_node(rows):
    """The change of relation value that each change of relation type brings."""
    node = Node("RelationsTypes")
    for r in rows:
        node.object(r["old"]).value("float", r["new"], r["delta"])
    return node


def persons_node(persons, skills):
    keys = key_skills(skills)
    node = Node("StrategicPerson")
    for p in persons:
        row = node.object(p["id"])
        row.value("integer", "Key", int(p["key"]))
        row.value("integer", "AppearanceInGame", int(p["appear"]))
        row.value("string", "tmBirth", p["birth"])
        row.value("string", "tmDead", p["death"])
        row.value("integer", "dwPoliticType", POLITICS.index(p["politics"]) + 1)
        row.value("string", "strFilePhoto", "portrait")
        row.value("string", "Nation", p["nation"])
        row.value("boolean", "ForQuest", "false")
        # Without a first name the display name is the last name alone.
        if p["first"]:
            row.value("string", "strFirstName", "IDS_FirstName_" + p["id"])
        row.value("string", "strLastName", "IDS_LastName_" + p["id"])
        row.value("string", "Professions", p["professions"])
        row.value("string", "Skills", ";".join(person_skills(p, keys)))
        row.value("string", "OnlyForNation", p["nation"])
    return node


def profession_nodes(professions, levels, skills):
    kinds = Node("PersonProfessions")
    radiuses = Node("Radiuses")
    for p in professions:
        kind = kinds.object(p["id"])
        kind.value("boolean", "IsArmy", "true" if p["army"] == "1" else "false")
        kind.value("string", "Icon", p["icon"])
        if p["bonus_factor"]:
            kind.value("float", "BonusFactor", p["bonus_factor"])
        radius_node(radiuses.object(p["id"]), p)
    radius_node(radiuses.object("Fortification"), FORT_RADIUS)
    table = Node("ProfessionLevels")
    for row in levels:
        level = table.object(str(int(row["level"])))
        level.value("integer", "DExp", int(row["dexp"]))
        level.value("boolean", "IsNewSkill", "true" if row["new_skill"] == "1" else "false")
    known = Node("PersonSkills")
    for k in skills:
        skill = known.object(k["id"])
        skill.value("string", "Profession", k["profession"])
        skill.value("boolean", "IsKey", "true" if k["key"] == "1" else "false")
        skill.value("integer", "Time", int(k["days"]))
        skill.value("integer", "RemoveOnCityCaptureForAuthor", int(k["remove_author"]))
        skill.value("integer", "RemoveOnCityCaptureForNotAuthor", int(k["remove_other"]))
        skill.value("string", "SoundSuccess", k["success"])
        skill.value("string", "SoundFailure", k["failure"])
        # What learning the skill costs, and the numbers its script reads.
        skill.value("integer", "Industry", int(k["industry"]))
        skill.value("integer", "Education", int(k["education"]))
        skill.value("string", "Params", k["params"])
    return [kinds, known, table, radiuses]


def radius_node(node, row):
    """A circle's description: quads of 8 by 8 at the smallest radius and 16 by 16 at the largest."""
    node.value("string", "TextureName", row["texture"])
    node.value("integer", "MinRadius", int(row["min_radius"]))
    node.value("integer", "MinRadiusUC", int(row["min_count"]))
    node.value("integer", "MinRadiusUW", 8)
    node.value("integer", "MinRadiusUH", 8)
    node.value("integer", "MaxRadius", int(row["max_radius"]))
    node.value("integer", "MaxRadiusUC", int(row["max_count"]))
    node.value("integer", "MaxRadiusUW", 16)
    node.value("integer", "MaxRadiusUH", 16)


def unit_type_name(unit, nation):
    return "%s_%s" % (unit["base"], nation["id"])


def unit_nodes(units, nations):
    """One type a nation and kind; "Neutral" and "Rebel" field only the kinds marked for them."""
    table = Node("Units")
    templates = Node("SquadsConstructionTemplates")
    for u in units:
        templates.object(u["class"])
        for n in nations:
            if n["id"] in SPECIAL_NATIONS and u["special_nations"] != "1":
                continue
            row = table.object(unit_type_name(u, n))
            row.value("string", "SLType", u["class"])
            row.value("string", "TableType", u["table_type"])
            row.value("string", "Type", u["type"])
            row.value("string", "Nation", n["id"])
            row.value("string", "IconName", u["base"])
            for key, column in (("ProductionTime", "time"), ("SquadSize", "size"), ("IndustryCost", "industry"),
                                ("ScienceCost", "science"), ("PopulationCost", "population"),
                                ("DeltaDissent", "dissent"), ("TechStage", "stage"), ("Experience", "experience"),
                                ("ExperienceCost", "experience_cost")):
                row.value("integer", key, int(u[column]))
            row.value("float", "Health", u["health"])
            row.value("float", "DCombatProbability", u["combat"])
            row.value("boolean", "DisabledForAI", "true" if u["ai_disabled"] == "1" else "false")
            row.value("string", "NeededTechnology", u["technology"])
            row.value("string", "NeededBuilding", u["building"])
    return [table, templates]


# A building's bonus changes one value of its city's factors; taking the
# building away changes it back. "%city%" is the city id (a plain name) and
# "%n%" the amount from the building's "Params".
FACTOR_CALLS = {"industry": "industry_bonus", "education": "education_bonus", "life_quality": "life_quality_bonus",
                "epidemic": "epidemic_bonus", "production_speed": "production_speed"}


def factor_script(factor, sign):
    call = FACTOR_CALLS[factor]
    return "local f = sl_get_city('%%city%%'):get_factors() f:set_%s(f:get_%s() %s %%n%%)" % (call, call, sign)


def buildings_node(buildings):
    node = Node("StrategicCityBuildings")
    for b in buildings:
        row = node.object(b["id"])
        row.value("integer", "industry", int(b["industry"]))
        row.value("integer", "science", int(b["science"]))
        row.value("string", "needToBuild", b["need"])
        row.value("integer", "buildTime", int(b["weeks"]))
        # Cancelling a building cancels the waiting ones that need it.
        row.value("string", "discoverForBuild", " ".join(o["id"] for o in buildings if b["id"] in o["need"].split()))
        if b["factor"]:
            row.value("string", "Bonus", factor_script(b["factor"], "+"))
            row.value("string", "OnRemoveBonus", factor_script(b["factor"], "-"))
            row.value("string", "Params", "n, %d" % int(b["amount"]))
        row.value("string", "SoundSuccess", b["sound"])
    return node


def science_node(sciences):
    node = Node("Science")
    for t in sciences:
        row = node.object(t["id"])
        row.value("integer", "Age", int(t["age"]))
        row.value("boolean", "IsKey", "true" if t["key"] == "1" else "false")
        row.value("integer", "Cost", int(t["cost"]))
        row.value("integer", "Time", int(t["time"]))
        row.value("string", "Icon", "Tech_" + t["id"])
        row.value("integer", "Order", int(t["order"]))
        # A technology that opens squad types needs no bonus of its own.
        bonus = ""
        if t["factor"]:
            bonus = "sl_get_player(%%playerId%%):add_factor('%s', %s)" % (t["factor"], t["amount"])
        row.value("string", "Bonus", bonus)
    return node


def difficulty_node(rows):
    node = Node("DifficultyCoef")
    for r in rows:
        coefficient = node.object(r["coefficient"])
        for level in ("Easy", "Normal", "Hard"):
            coefficient.value("float", "OptionsDifficulty_" + level, r[level.lower()])
    return node


def event_nodes(bonus_events, historic_events):
    bonus = Node("BonusEvents")
    for e in bonus_events:
        row = bonus.object("%s_%s" % (e["nation"], e["id"]))
        row.value("string", "BeginDate", e["begin"])
        row.value("string", "EndDate", e["end"])
        row.value("string", "Condition", "")
        row.value("string", "Params", "n, %d" % int(e["industry"]))
        row.value("string", "Desc", "IDS_BE_%s_%s" % (e["nation"], e["id"]))
        row.value("string", "DescAttrs", "")
        row.value("string", "Bonus", "sl_get_player_by_nation('%s'):add_resources({Industry = %%n%%})" % e["nation"])
    historic = Node(HISTORIC_TABLE)
    for e in historic_events:
        row = historic.object(e["id"])
        row.value("string", "Date", e["date"])
        row.value("string", "Desc", "IDS_HE_" + e["id"])
    return [bonus, historic]


# What a politics brings, as the hint of its icon says it: a "Params" name gives the per cent of
# one advantage or drawback, and the texts name it between percent signs.
POLITICS_EFFECTS = {
    "Industry": ("Industry +%s per cent", "Industry -%s per cent"),
    "Education": ("Education +%s per cent", "Education -%s per cent"),
    "SquadsCost": ("Squads cost %s per cent less", "Squads cost %s per cent more"),
    "SquadsTime": ("Squads are raised %s per cent sooner", "Squads are raised %s per cent later"),
    "BuildTime": ("Buildings go up %s per cent sooner", "Buildings go up %s per cent later"),
    "ScienceCost": ("Research costs %s per cent less", "Research costs %s per cent more"),
    "Dissent": ("Dissent in the cities %s per cent lower", "Dissent in the cities %s per cent higher"),
    "SpyCost": ("Spies are hired for %s per cent less", "Spies are hired for %s per cent more"),
    "EnemySpies": ("Enemy spies %s per cent less effective", "Enemy spies %s per cent more effective"),
    "GeneralSpeed": ("Generals march %s per cent faster", "Generals march %s per cent slower"),
    "LeaderSpeed": ("Leaders travel %s per cent faster", "Leaders travel %s per cent slower"),
    "Trade": ("Exchange of resources %s per cent better", "Exchange of resources %s per cent worse"),
}


def politics_effects(row, column):
    words = row[column].split()
    return list(zip(words[0::2], (int(w) for w in words[1::2])))


def political_systems_node(rows):
    """"PoliticalSystems": per politics the numbers of its advantages and drawbacks and their texts."""
    node = Node("PoliticalSystems")
    for r in rows:
        system = node.object(r["politics"])
        effects = politics_effects(r, "pluses") + politics_effects(r, "minuses")
        system.value("string", "Params", ", ".join("%s, %d" % e for e in effects))
        system.value("string", "Pluses", "IDS_PoliticsPluses_" + r["politics"])
        system.value("string", "Minuses", "IDS_PoliticsMinuses_" + r["politics"])
    return node


def politics_texts(rows):
    """The advantages and drawbacks of each politics, a line each; the hint puts the first line's
    picture before the text, the further lines carry their own."""
    out = []
    for r in rows:
        for column, side, picture in (("pluses", 0, "{bonus_pict} "), ("minuses", 1, "{penalty_pict} ")):
            lines = [POLITICS_EFFECTS[name][side] % ("%" + name + "%") for name, _ in politics_effects(r, column)]
            key = "IDS_Politics%s_%s" % (column.capitalize(), r["politics"])
            out += ["", "[long %s]" % key, "title = " + POLITICS_NAMES[r["politics"]], lines[0]]
            out += [picture + line for line in lines[1:]] + ["[end]"]
    return out


# A historic quest asks its nation to take a city: it is offered while the nation does not hold
# the city and fulfilled once it does. Parameters go in by name.
QUEST_HOLDS = "sl_get_city('%city%'):get_player_id() == sl_get_player_by_nation('%nation%'):get_id()"


def quests_node(rows):
    node = Node("Quests")
    for q in rows:
        nation = q["id"].split("_")[0]
        row = node.object(q["id"])
        row.value("string", "Type", "Historic")
        row.value("string", "Date", q["date"])
        row.value("integer", "Time", int(q["days"]))
        row.value("boolean", "IsQuick", "false")
        row.value("string", "Params", "city, %s, nation, %s, industry, %d" % (q["city"], nation, int(q["industry"])))
        row.value("string", "AvailableCondition", "sl_quests_check_condition = function() return not (%s) end"
                  % QUEST_HOLDS)
        row.value("string", "Conditions", "sl_quests_check_condition = function() return %s end" % QUEST_HOLDS)
        row.value("string", "Bonus", "sl_get_player_by_nation('%nation%'):add_resources({Industry = %industry%})")
        row.value("string", "Desc", "IDS_Quest_" + q["id"])
        row.value("string", "BonusDesc", "IDS_QuestBonus_" + q["id"])
        row.value("string", "SoundSuccess", "WinHorn")
        row.value("string", "SoundFailure", "LoseHorn")
    return node


def politics_of(nation):
    words = nation["politics"].split()
    shares = dict(zip(words[0::2], (int(w) for w in words[1::2])))
    return [(name, shares.get(name, 0)) for name in POLITICS]


def city_role(city):
    if city["capital"] == "1" and city["nation"] not in SPECIAL_NATIONS:
        return "capital"
    if city["fortress"] == "1":
        return "fortress"
    if city["port"] == "1":
        return "port"
    return "city"


def city_buildings(city):
    buildings = []
    if city_role(city) == "capital":
        buildings.append("Residence")
    if city["port"] == "1":
        buildings += PORT_BUILDINGS
    return buildings


def zone_key(city_id):
    """The key of a city's zone: the border meshes and the zone texts name the zone by its city's id."""
    return "IDS_" + city_id


def start_params(cities, nations, zone_of):
    by_id = {n["id"]: n for n in nations}
    node = Node("StrategicCitiesStartParams")
    for c in cities:
        row = node.object(c["id"])
        role = city_role(c)
        row.value("integer", "Population", POPULATION[role])
        row.value("integer", "ProductionSpeed", 100)
        row.value("integer", "Separatism", 0)
        row.value("string", "CityType", role)
        row.value("string", "ZoneId", zone_key(c["id"]))
        # The zone map's value of the city's zone.
        row.value("integer", "ZoneColour", zone_of[c["id"]])
        row.value("string", "Nation", c["nation"])
        row.value("string", "Buildings", " ".join(city_buildings(c)))
        if c["port"] != "1":
            row.value("string", "DisabledBuildings", " ".join(PORT_BUILDINGS))
        row.value("boolean", "Fortification", "true" if c["fortress"] == "1" else "false")
        for name, share in politics_of(by_id[c["nation"]]):
            row.value("integer", name, share)
        row.value("float", "DissentLevel", "10")
    return node


class Heights:
    """The map's height grid, looked up as the game looks it up."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        self.w, self.h = struct.unpack_from("<ii", data)
        self.low = struct.unpack_from("<3f", data, 8)
        self.high = struct.unpack_from("<3f", data, 20)
        self.values = struct.unpack_from("<%df" % (self.w * self.h), data, 32)

    def at(self, x, z):
        cw = (self.high[0] - self.low[0]) / self.w
        cd = (self.high[2] - self.low[2]) / self.h
        c, r = int((x - self.low[0]) / cw), int((self.high[2] - z) / cd)
        value = self.values[r * self.w + c] if 0 <= c < self.w and 0 <= r < self.h else 0.0
        return max(value, 0.0)


class Zones:
    """The map's zone grid, looked up as the game looks it up."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        self.w, self.h = struct.unpack_from("<ii", data)
        self.cells = data[8:8 + self.w * self.h]

    def at(self, x, z):
        """The zone of map point (x, z), z negative south; None off the grid."""
        c, r = int(x * self.w / projection.MAP_WIDTH), int(-z * self.h / projection.MAP_DEPTH)
        return self.cells[r * self.w + c] if 0 <= c < self.w and 0 <= r < self.h else None


def fort_place(x, z, zone, zones, heights, others):
    """Where a city's fortification stands: the first spot, from the farthest, in eight directions
    from south-east round, that lies in the city's zone on land and clear of every other city."""
    fallback = None
    for distance in FORT_DISTANCES:
        for step in range(8):
            angle = math.pi / 4 * (step + 0.5)
            fx, fz = x + distance * math.cos(angle), z - distance * math.sin(angle)
            if zones.at(fx, fz) != zone or heights.at(fx, fz) <= 0.0:
                continue
            if all(math.hypot(fx - ox, fz - oz) >= FORT_CLEARANCE for ox, oz in others):
                return fx, fz
            fallback = fallback or (fx, fz)
    return fallback or (x, z)


def map_objects(cities, heights, zones, zone_of):
    """StrategicCities.xml. The game places a figure at (x, y, -z), so z is the map's depth southwards."""
    places = {c["id"]: projection.to_map(float(c["lat"]), float(c["lon"])) for c in cities}
    out = ['<?xml version="1.0" ?>', "<All>"]
    for c in cities:
        x, z = places[c["id"]]
        others = [p for other, p in places.items() if other != c["id"]]
        fx, fz = fort_place(x, z, zone_of[c["id"]], zones, heights, others)
        for kind, name, model, (px, pz) in ((0, "City_" + c["id"], CITY_MODELS[city_role(c)], (x, z)),
                                            (2, "Fort_a_b_" + c["id"], FORT_MODEL, (fx, fz))):
            out += ["    <Object>",
                    '        <ObjectType value="%d" />' % kind,
                    '        <Name value="%s" />' % name,
                    '        <ObjectFileName value="%s" />' % model,
                    '        <Translate x="%.2f" y="%.2f" z="%.2f" />' % (px, heights.at(px, pz), -pz),
                    '        <Scale x="1" y="1" z="1" />',
                    '        <Rotate x="0" y="0" z="0" />',
                    "    </Object>"]
    out += ["</All>", ""]
    return "\n".join(out)


def other_topic_keys(texts_folder):
    keys = set()
    for name in sorted(os.listdir(texts_folder)):
        if name.endswith(".txt") and name != "campaign.txt":
            with open(os.path.join(texts_folder, name), encoding="utf-8") as f:
                keys.update(line.split("=", 1)[0].strip() for line in f if "=" in line)
    return keys


def texts(t, known):
    cities, nations, persons, units, buildings, sciences = (t[k] for k in ("cities", "nations", "persons", "units",
                                                                          "buildings", "sciences"))
    out = ["# The 1914 campaign, made by tools/make_campaign.py from tools/campaign: do not edit.",
           "", "[strings]"]
    for name in POLITICS + ("NeutralFaction",):
        out.append("IDS_%s = %s" % (name, POLITICS_NAMES[name]))
    for name, person in zip(POLITICS, POLITICS_PERSONS):
        out.append("IDS_Person_%s = %s" % (name, person))
    out.append("IDS_Person_NeutralFaction = non-party")
    for p in t["professions"]:
        out.append("IDS_Profession_%s = %s" % (p["id"], p["name"]))
    for n in nations:
        adjective = n.get("adjective") or n["name"]
        for key, text in (("IDS_NATION_" + n["id"], n["name"]), ("IDS_NATION_%s_VP" % n["id"], n["name"]),
                          ("IDS_NATION_%s_RP" % n["id"], adjective)):
            if key not in known:
                out.append("%s = %s" % (key, text))
    for c in cities:
        out.append("IDS_%s = %s" % (c["id"], c["name"]))
        out.append("%s_zone = %s" % (zone_key(c["id"]), c["name"]))
    for p in persons:
        if p["first"]:
            out.append("IDS_FirstName_%s = %s" % (p["id"], p["first"]))
        out.append("IDS_LastName_%s = %s" % (p["id"], p["last"]))
        out.append("IDS_Fullname_%s = %s" % (p["id"], p["full"]))
        out.append("IDS_ShortBio_%s = %s" % (p["id"], p["bio"]))
    for b in buildings:
        out.append("IDS_%s = %s" % (b["id"], b["name"]))
    for u in units:
        out.append("%s_desc = %s" % (u["class"], u["description"]))
        # Queues name a squad by its type ("IDS_Infantry_France"), lists and reports by its kind
        # ("IDS_Infantry", the type without the nation).
        out.append("IDS_%s = %s" % (u["base"], u["name"][0].upper() + u["name"][1:]))
        for n in nations:
            if n["id"] not in SPECIAL_NATIONS or u["special_nations"] == "1":
                name = "%s %s" % (n["adjective"], u["name"])
                out.append("%s = %s" % (unit_type_name(u, n), name))
                out.append("IDS_%s = %s" % (unit_type_name(u, n), name))
    for s in sciences:
        out += ["", "[long %s]" % s["id"], "title = " + s["name"], s["description"], "[end]"]
        out += ["", "[long IDS_BigDesc_%s]" % s["id"], "title = " + s["name"], s["description"], "[end]"]
    for age, (title, text) in enumerate(TECH_AGES, 1):
        out += ["", "[long IDS_TechnologyAge_%d]" % age, "title = " + title, text, "[end]"]
    for n in nations:
        if n["start"]:
            out += ["", "[long IDS_Startdesc_%s]" % n["id"], "title = " + n["name"], n["start"], "[end]"]
    for b in buildings:
        out += ["", "[long IDS_%s]" % b["id"], "title = " + b["name"], b["description"], "[end]"]
    for p in t["professions"]:
        out += ["", "[long IDS_ProfessionDesc_%s]" % p["id"], "title = " + p["name"], p["description"], "[end]"]
    for k in t["skills"]:
        out += ["", "[arg IDS_DESC_%s]" % k["id"], "{name}", k["description"], "[attributes]",
                "def%font=[Verdana10], def%color=[0.2 0.12 0.05 1],",
                "name%font=[Verdana10Bold], name%text=[" + k["name"] + "]", "[end]"]
    out += politics_texts(t["politics"])
    for q in t["quests"]:
        out += ["", "[long IDS_Quest_%s]" % q["id"], "title = " + q["title"], q["text"], "[end]"]
        out += ["", "[long IDS_QuestBonus_%s]" % q["id"], "title = " + q["title"], q["bonus"], "[end]"]
    bonus_events, historic_events = t["bonus_events"], t["historic_events"]
    for e in bonus_events:
        out += ["", "[long IDS_BE_%s_%s]" % (e["nation"], e["id"]), "title = " + e["title"], e["text"], "[end]"]
    for e in historic_events:
        out += ["", "[long IDS_HE_%s]" % e["id"], "title = " + e["title"], e["text"], "[end]"]
    return "\n".join(out) + "\n"


def political_relations(rows):
    """Data/XmlFiles/PoliticalRelations.xml: how each politics sees the other six."""
    out = ['<?xml version="1.0" ?>',
           "<!-- Made by tools/make_campaign.py from tools/campaign/politics.csv: do not edit. -->",
           "<All>", "    <PoliticalRelations>"]
    for r in rows:
        out.append("        <PoliticalSystem>")
        out.append('            <PoliticalSystem value="%s" />' % r["politics"])
        for bloc in ("Conformists", "Opportunists", "Dissidents"):
            out.append('            <%s value="%s" />' % (bloc, r[bloc.lower()]))
        out.append("        </PoliticalSystem>")
    out += ["    </PoliticalRelations>", "</All>", ""]
    return "\n".join(out)


def lua_string(text):
    """A Lua string literal of any text: every byte outside plain ASCII letters, digits and blanks is escaped."""
    out = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        out.append(ch if ch.isalnum() and byte < 128 or ch in " _-.,|" else "\\%03d" % byte)
    return '"' + "".join(out) + '"'


def squads_text(squads, nation):
    """"Infantry|4 FieldGun|1" of a nation: the squad list text an army takes, "Infantry_France|4 ..."."""
    items = []
    for item in squads.split():
        base, count = item.split("|")
        items.append("%s_%s|%d" % (base, nation, int(count)))
    return " ".join(items)


def start_script(t):
    """The start table that the strategic start script reads."""
    day, month, year = (int(v) for v in START_DATE.split("."))
    garrisons = {g["role"]: g["squads"] for g in t["garrisons"]}
    nation_of = {p["id"]: p["nation"] for p in t["persons"]}
    out = ["-- The 1914 campaign's start, made by tools/make_campaign.py from tools/campaign: do not edit.",
           "-- The strategic start script reads it: the start date, the historic events' table, the",
           "-- squads of every city's garrison (\"type|count\" items for the army's add_squads) and the",
           "-- commanders who take the field at the start, each hired by its nation in a city with its army.",
           "sl_campaign_start = {",
           "    date = { day = %d, month = %d, year = %d }," % (day, month, year),
           "    events = %s," % lua_string(HISTORIC_TABLE),
           "    garrisons = {"]
    for c in t["cities"]:
        if c["nation"] != "Rebel":
            squads = squads_text(garrisons[city_role(c)], c["nation"])
            out.append("        [%s] = %s," % (lua_string(c["id"]), lua_string(squads)))
    out += ["    },", "    armies = {"]
    for a in t["armies"]:
        squads = squads_text(a["squads"], nation_of[a["person"]])
        out.append("        { person = %s, nation = %s, city = %s, squads = %s }," % (
            lua_string(a["person"]), lua_string(nation_of[a["person"]]), lua_string(a["city"]),
            lua_string(squads)))
    out += ["    },", "    wars = {"]
    for w in wars_by_date(t["wars"], {n["id"] for n in t["nations"]}):
        year, month, day = (int(v) for v in w["date"].split("."))
        out.append("        { date = { day = %d, month = %d, year = %d }, nation = %s, other = %s, type = %s, "
                   "before = %s, delta = %d }," % (day, month, year, lua_string(w["nation"]), lua_string(w["other"]),
                                                   lua_string(w["type"]), lua_string(w["before"]), int(w["delta"])))
    out += ["    },", "}", ""]
    return "\n".join(out)


def wars_by_date(rows, nations):
    """The wars and alliances of the record in date order; a row naming an unknown nation or relation
    type, or a date not "yyyy.mm.dd", is refused with its line."""
    types = ("Neutral", "Opponents", "Allies", "Protectorate")
    for k, w in enumerate(rows):
        where = "wars.csv line %d" % (k + 2)
        for column in ("nation", "other"):
            if w[column] not in nations:
                sys.exit("%s: no nation %s" % (where, w[column]))
        if w["type"] not in types or w["before"] not in types:
            sys.exit("%s: the relation types are %s" % (where, ", ".join(types)))
        parts = w["date"].split(".")
        if len(parts) != 3 or not all(p.isdigit() for p in parts):
            sys.exit("%s: the date %s is not yyyy.mm.dd" % (where, w["date"]))
    return sorted(rows, key=lambda w: tuple(int(v) for v in w["date"].split(".")))


def radius_texture(path, colour):
    """One dash of a radius circle: a soft band across the ring, with a gap before the next dash."""
    import make_engine_textures
    r, g, b = (int(colour[i:i + 2], 16) for i in (0, 2, 4))

    def pixel(x, y):
        across = 1.0 - abs((y + 0.5) / RADIUS_TEXTURE_SIZE * 2 - 1)
        along = 1.0 - abs((x + 0.5) / RADIUS_TEXTURE_SIZE * 2 - 1)
        alpha = min(1.0, across * 2.5) * min(1.0, along * 4.0) * 0.8
        return int(round(alpha * 255)) << 24 | r << 16 | g << 8 | b

    os.makedirs(os.path.dirname(path), exist_ok=True)
    make_engine_textures.write_dds_argb(path, RADIUS_TEXTURE_SIZE, RADIUS_TEXTURE_SIZE, pixel)


def read_tables():
    names = ("nations", "cities", "relations", "persons", "professions", "levels", "skills", "units", "buildings",
             "sciences", "difficulty", "bonus_events", "historic_events", "politics", "garrisons", "armies",
             "relation_types", "quests", "wars")
    return {name: read_table(name + ".csv") for name in names}


def fixture_tables(t):
    """The small campaign of tests/fixtures/campaign: a part of the real one, every row as it is."""
    def pick(rows, column, wanted):
        return [r for r in rows if r[column] in wanted]

    f = dict(t)
    f["nations"] = pick(t["nations"], "id", FIXTURE["nations"])
    f["cities"] = pick(t["cities"], "id", FIXTURE["cities"])
    f["relations"] = [r for r in t["relations"]
                      if r["nation"] in FIXTURE["nations"] and r["other"] in FIXTURE["nations"]]
    f["wars"] = [w for w in t["wars"] if w["nation"] in FIXTURE["nations"] and w["other"] in FIXTURE["nations"]]
    f["persons"] = pick(t["persons"], "id", FIXTURE["persons"])
    f["units"] = pick(t["units"], "base", FIXTURE["units"])
    f["buildings"] = pick(t["buildings"], "id", FIXTURE["buildings"])
    f["sciences"] = pick(t["sciences"], "id", FIXTURE["sciences"])
    f["bonus_events"] = pick(t["bonus_events"], "nation", FIXTURE["nations"])
    f["historic_events"] = t["historic_events"][:3]
    f["armies"] = pick(t["armies"], "person", FIXTURE["persons"])
    f["quests"] = [q for q in t["quests"] if q["id"].split("_")[0] in FIXTURE["nations"] and q["city"] in FIXTURE["cities"]]
    return f


def game_params(nodes):
    out = ['<?xml version="1.0" standalone="yes" ?>', "<!-- The fixture campaign's game parameters. -->",
           "<root>", '    <object name="GameParams">']
    out += ['        <include file="Data/XmlFiles/Campaign/%s.xml" />' % n for n in nodes]
    out += ["    </object>", "</root>", ""]
    return "\n".join(out)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def campaign_nodes(t):
    nodes = nation_nodes(t["nations"], t["relations"]) + [relation_types_node(t["relation_types"])]
    nodes += [start_params(t["cities"], t["nations"], t["zone_of"]), persons_node(t["persons"], t["skills"])]
    nodes += profession_nodes(t["professions"], t["levels"], t["skills"])
    nodes += unit_nodes(t["units"], t["nations"])
    nodes += [buildings_node(t["buildings"]), science_node(t["sciences"]), difficulty_node(t["difficulty"])]
    nodes += event_nodes(t["bonus_events"], t["historic_events"])
    nodes += [political_systems_node(t["politics"]), quests_node(t["quests"])]
    assert [n.name for n in nodes] == list(NODES)
    return nodes


def write_campaign(out, t, heights, zones):
    """Everything the game reads of a campaign, below the game folder out."""
    for node in campaign_nodes(t):
        write(os.path.join(out, "Data", "XmlFiles", "Campaign", node.name + ".xml"), attribute_file(node))
    write(os.path.join(out, "Data", "StrategicMap", "StrategicCities.xml"),
          map_objects(t["cities"], heights, zones, t["zone_of"]))
    write(os.path.join(out, "Data", "StrategicMap", START_SCRIPT), start_script(t))
    write(os.path.join(out, "Data", "XmlFiles", "PoliticalRelations.xml"), political_relations(t["politics"]))


def write_fixture(out, t, heights, zones):
    """tests/fixtures/campaign: a game folder of its own with a small campaign and its texts."""
    import make_texts
    import tempfile
    f = fixture_tables(t)
    write_campaign(out, f, heights, zones)
    write(os.path.join(out, "Data", "XmlFiles", "GameParams.xml"), game_params(NODES))
    with tempfile.TemporaryDirectory() as topics:
        write(os.path.join(topics, "campaign.txt"), texts(f, set()))
        make_texts.make(os.path.join(out, "Data", "Texts"), topics)


def main(argv):
    out = argv[1] if len(argv) > 1 else ROOT
    t = read_tables()
    # The strategic map's zone n is the n-th city of cities.csv.
    t["zone_of"] = {c["id"]: zone for zone, c in enumerate(t["cities"])}
    heights = Heights(os.path.join(ROOT, "Data", "StrategicMap", "EuropeHeights.hmap"))
    zones = Zones(os.path.join(ROOT, "Data", "StrategicMap", "EuropeZones.bin"))
    write_campaign(out, t, heights, zones)
    city_figures.write_figures(os.path.join(out, FIGURES_FOLDER))
    for p in t["professions"] + [FORT_RADIUS]:
        radius_texture(os.path.join(out, "Data", "StrategicMap", "Radius", p["texture"]), p["colour"])
    texts_folder = os.path.join(ROOT, "tools", "texts")
    write(os.path.join(out, "tools", "texts", "campaign.txt"), texts(t, other_topic_keys(texts_folder)))
    write_fixture(os.path.join(out, "tests", "fixtures", "campaign"), t, heights, zones)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
