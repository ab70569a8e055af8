#!/usr/bin/env python3
"""Makes the 1914 campaign's data from the tables in tools/campaign.

    tools/make_campaign.py [repository root to write into, default this one]

Reads the tables of tools/campaign (nations, relations, cities, persons,
professions, levels, units, buildings, sciences, difficulty, bonus and
historic events). The strategic
map's zones are made from cities.csv in its order: zone n is the n-th city.
Writes

    Data/XmlFiles/Campaign/<node>.xml   one game-parameter node a file, each
                                        included by Data/XmlFiles/GameParams.xml
    Data/StrategicMap/StrategicCities.xml  the cities' and forts' map objects
    tools/texts/campaign.txt            the campaign's English texts, a topic
                                        of tools/make_texts.py (run it next)

Cities are placed with the map's own projection (tools/content/projection.py)
at the height of the map's height grid. Standard library only; the output is
the same bytes on every run.
"""
import csv
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
TABLES = os.path.join(HERE, "campaign")
sys.path.insert(0, os.path.join(HERE, "content"))
import projection  # noqa: E402

# The political types in the order of the game's politics ids.
POLITICS = ("Communism", "Fascism", "Monarchism", "Oligarchism", "Anarchism", "Socialism", "Democracy")
SPECIAL_NATIONS = ("Neutral", "Rebel")
# The historic events' table, chosen by the start script with "sl_set_events".
HISTORIC_TABLE = "HistoricEvents1914"
# Nodes written, each to Data/XmlFiles/Campaign/<node>.xml.
NODES = ("Nations", "PlayersCampaignDefault", "RelationsCampaignDefault", "NotFormalRelations_CampaignDefault",
         "StrategicCitiesStartParams", "StrategicPerson", "PersonProfessions", "ProfessionLevels",
         "Units", "SquadsConstructionTemplates", "StrategicCityBuildings", "Science",
         "DifficultyCoef", "BonusEvents", HISTORIC_TABLE)
CITY_MODEL = ""  # no city figure model yet: the objects carry no figure
FORT_MODEL = ""
# Starting size of a city in thousands, by its role, until the table gives its own.
POPULATION = {"capital": 2000, "port": 600, "fortress": 300, "city": 400}
PORT_BUILDINGS = ("Shipyard", "NavalBase")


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
    types = Node("RelationsCampaignDefault")
    values = Node("NotFormalRelations_CampaignDefault")
    # Each pair is set one way at a time by the game, so both ways are written.
    for r in relations:
        for a, b in ((r["nation"], r["other"]), (r["other"], r["nation"])):
            types.object(a).value("string", b, r["type"])
            values.object(a).value("integer", b, int(r["value"]))
    return [table, players, types, values]


def persons_node(persons):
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
        row.value("string", "Skills", "")
        row.value("string", "OnlyForNation", p["nation"])
    return node


def profession_nodes(professions, levels):
    kinds = Node("PersonProfessions")
    for p in professions:
        kinds.object(p["id"]).value("boolean", "IsArmy", "true" if p["army"] == "1" else "false")
    table = Node("ProfessionLevels")
    for row in levels:
        level = table.object(str(int(row["level"])))
        level.value("integer", "DExp", int(row["dexp"]))
        level.value("boolean", "IsNewSkill", "true" if row["new_skill"] == "1" else "false")
    return [kinds, table]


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


def start_params(cities, nations):
    by_id = {n["id"]: n for n in nations}
    node = Node("StrategicCitiesStartParams")
    for zone, c in enumerate(cities):
        row = node.object(c["id"])
        role = city_role(c)
        row.value("integer", "Population", POPULATION[role])
        row.value("integer", "ProductionSpeed", 100)
        row.value("integer", "Separatism", 0)
        row.value("string", "CityType", role)
        row.value("string", "ZoneId", "zone%d" % zone)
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


def map_objects(cities, heights):
    """StrategicCities.xml. The game places a figure at (x, y, -z), so z is the map's depth southwards."""
    out = ['<?xml version="1.0" ?>', "<All>"]
    for zone, c in enumerate(cities):
        x, z = projection.to_map(float(c["lat"]), float(c["lon"]))
        y = heights.at(x, z)
        for kind, name, model in ((0, "City_" + c["id"], CITY_MODEL), (2, "Fort_a_b_%d" % zone, FORT_MODEL)):
            out += ["    <Object>",
                    '        <ObjectType value="%d" />' % kind,
                    '        <Name value="%s" />' % name,
                    '        <ObjectFileName value="%s" />' % model,
                    '        <Translate x="%.2f" y="%.2f" z="%.2f" />' % (x, y, -z),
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


def texts(cities, nations, persons, units, buildings, sciences, events, known):
    out = ["# The 1914 campaign, made by tools/make_campaign.py from tools/campaign: do not edit.",
           "", "[strings]"]
    for n in nations:
        adjective = n.get("adjective") or n["name"]
        for key, text in (("IDS_NATION_" + n["id"], n["name"]), ("IDS_NATION_%s_VP" % n["id"], n["name"]),
                          ("IDS_NATION_%s_RP" % n["id"], adjective)):
            if key not in known:
                out.append("%s = %s" % (key, text))
    for zone, c in enumerate(cities):
        out.append("IDS_%s = %s" % (c["id"], c["name"]))
        out.append("zone%d_zone = %s" % (zone, c["name"]))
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
        for n in nations:
            if n["id"] not in SPECIAL_NATIONS or u["special_nations"] == "1":
                out.append("%s = %s %s" % (unit_type_name(u, n), n["adjective"], u["name"]))
    for t in sciences:
        out += ["", "[long %s]" % t["id"], "title = " + t["name"], t["description"], "[end]"]
    bonus_events, historic_events = events
    for e in bonus_events:
        out += ["", "[long IDS_BE_%s_%s]" % (e["nation"], e["id"]), "title = " + e["title"], e["text"], "[end]"]
    for e in historic_events:
        out += ["", "[long IDS_HE_%s]" % e["id"], "title = " + e["title"], e["text"], "[end]"]
    return "\n".join(out) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    out = argv[1] if len(argv) > 1 else ROOT
    nations = read_table("nations.csv")
    cities = read_table("cities.csv")
    relations = read_table("relations.csv")
    persons = read_table("persons.csv")
    nodes = nation_nodes(nations, relations) + [start_params(cities, nations), persons_node(persons)]
    nodes += profession_nodes(read_table("professions.csv"), read_table("levels.csv"))
    units = read_table("units.csv")
    nodes += unit_nodes(units, nations)
    buildings = read_table("buildings.csv")
    nodes.append(buildings_node(buildings))
    sciences = read_table("sciences.csv")
    nodes.append(science_node(sciences))
    nodes.append(difficulty_node(read_table("difficulty.csv")))
    bonus_events, historic_events = read_table("bonus_events.csv"), read_table("historic_events.csv")
    nodes += event_nodes(bonus_events, historic_events)
    assert [n.name for n in nodes] == list(NODES)
    for node in nodes:
        write(os.path.join(out, "Data", "XmlFiles", "Campaign", node.name + ".xml"), attribute_file(node))
    heights = Heights(os.path.join(ROOT, "Data", "StrategicMap", "EuropeHeights.hmap"))
    write(os.path.join(out, "Data", "StrategicMap", "StrategicCities.xml"), map_objects(cities, heights))
    texts_folder = os.path.join(ROOT, "tools", "texts")
    write(os.path.join(out, "tools", "texts", "campaign.txt"),
          texts(cities, nations, persons, units, buildings, sciences, (bonus_events, historic_events),
              other_topic_keys(texts_folder)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
