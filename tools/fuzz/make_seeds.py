#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target: a few small, valid inputs per
parser, each a folder named after its target (seeds/sma, seeds/qip, ...).

Usage: make_seeds.py <output folder> <repository root>
The game's own shaders and configuration defaults under Data/ are seeds too.
"""

import base64
import gzip
import base64
import os
import re
import shutil
import struct
import sys
import zlib


def u16(value):
    return struct.pack("<H", value)


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def f32(value):
    return struct.pack("<f", value)


# --- SMA archives ---------------------------------------------------------------


def compact(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def sma1(files):
    directory = b""
    offset = 3 + 2 + 4 + sum(2 + len(name) + 8 for name, _ in files)
    data = b""
    for name, content in files:
        directory += u16(len(name)) + name + u32(len(content)) + u32(offset + len(data))
        data += content
    return b"SMA" + u16(1) + u32(len(files)) + directory + data


def sma2(files):
    entries = []
    for name, content, packed in files:
        stored = zlib.compress(content) if packed else content
        entries.append((name, content, stored, len(stored) if packed else 0))
    directory_size = sum(len(compact(len(n))) + len(n) + 12 for n, _, _, _ in entries)
    offset = 3 + 2 + 4 + 4 + directory_size
    directory = b""
    data = b""
    for name, content, stored, stored_size in entries:
        directory += compact(len(name)) + name + u32(len(content)) + u32(stored_size) + u32(offset + len(data))
        data += stored
    return b"SMA" + u16(2) + u32(len(entries)) + u32(directory_size) + directory + data


# --- Attribute trees ------------------------------------------------------------

ATTRIBUTE_XML = (
    b'<?xml version="1.0" standalone="yes" ?>\n<root><object name="TorvaneSave">'
    b'<boolean name="Paused" value="true"/><integer name="Day" value="-12"/>'
    b'<float name="Speed" value="1.5"/><string name="Name" value="Verdun"/>'
    b'<widestring name="Title" value="QQBiAA=="/><binary name="Blob" value="AAQAAQAAAA=="/>'
    b'<object name="Army"><vector3 name="Pos" value="1,2,3"/></object></object></root>\n'
)


# --- QIP template trees ---------------------------------------------------------

QIP_INTEGER, QIP_FLOAT, QIP_STRING, QIP_BOOLEAN, QIP_OBJECT, QIP_FVECTOR, QIP_IVECTOR, QIP_VECTOR3 = range(8)


def qip_node(kind, name, value=None, children=()):
    head = u32(0) + u32(0) + u32(len(name) + 1) + u32(0)
    name_bytes = name.encode() + b"\0"
    if kind == QIP_INTEGER:
        return head + u32(value) + name_bytes
    if kind == QIP_FLOAT:
        return head + f32(value) + name_bytes
    if kind == QIP_BOOLEAN:
        return head + bytes([1 if value else 0, 0, 0, 0]) + name_bytes
    if kind == QIP_STRING:
        text = value.encode() + b"\0"
        return head + u32(0) + u32(len(text)) + u32(0) + name_bytes + text
    if kind == QIP_OBJECT:
        entries = b"".join(bytes([child[0]]) + b"\0" * 7 for child in children)
        return head + u32(0) + u32(len(children)) + u32(0) + name_bytes + entries + b"".join(c[1] for c in children)
    elements = b"".join(u32(v) if kind == QIP_IVECTOR else f32(v) for v in value)
    return head + u32(0) + u32(len(value)) + u32(0) + name_bytes + elements


def qip_image():
    children = [
        (QIP_INTEGER, qip_node(QIP_INTEGER, "Body", -7)),
        (QIP_FLOAT, qip_node(QIP_FLOAT, "Scale", 1.5)),
        (QIP_STRING, qip_node(QIP_STRING, "Hat", "tall")),
        (QIP_BOOLEAN, qip_node(QIP_BOOLEAN, "Visible", True)),
        (QIP_VECTOR3, qip_node(QIP_VECTOR3, "Pos", [1.0, 2.0, 3.0])),
        (QIP_IVECTOR, qip_node(QIP_IVECTOR, "Ids", [3, -4])),
        (QIP_OBJECT, qip_node(QIP_OBJECT, "Graphics", children=[(QIP_STRING, qip_node(QIP_STRING, "Mesh", "box"))])),
    ]
    return b"qipa\x01" + qip_node(QIP_OBJECT, "Root", children=children)


# --- Images ---------------------------------------------------------------------

PIXELS = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (255, 255, 255, 255)]


def bmp24():
    rows = b""
    for y in range(2):
        row = b"".join(bytes([b, g, r]) for r, g, b, _ in PIXELS[y * 2 : y * 2 + 2])
        rows += row + b"\0" * 2
    header = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + u32(14 + 40 + len(rows)) + u32(0) + u32(14 + 40) + header + rows


def bmp8():
    palette = b"".join(bytes([b, g, r, 0]) for r, g, b, _ in PIXELS)
    rows = bytes([0, 1, 0, 0, 2, 3, 0, 0])
    header = struct.pack("<IiiHHIIiiII", 40, 2, -2, 1, 8, 0, len(rows), 0, 0, 4, 0)
    offset = 14 + 40 + len(palette)
    return b"BM" + u32(offset + len(rows)) + u32(0) + u32(offset) + header + palette + rows


def tga(image_type, bits):
    pixels = b""
    for r, g, b, a in PIXELS:
        pixels += bytes([b, g, r] + ([a] if bits == 32 else []))
    if image_type == 10:
        size = bits // 8
        pixels = bytes([0x81]) + pixels[:size] + bytes([0x01]) + pixels[2 * size : 4 * size]
    descriptor = 8 if bits == 32 else 0
    return bytes([0, 0, image_type]) + b"\0" * 5 + u16(0) + u16(0) + u16(2) + u16(2) + bytes([bits, descriptor]) + pixels


def landscape_block(version, grid=17, path=b"Data\\LandTextures\\LandTexSet.xml", cut=None):
    """A map version byte, then the landscape block of a grid x grid terrain with a painted corner."""
    cells = grid - 1
    block = struct.pack("<6i", cells, cells, cells // 16, cells // 16, 10, 10) + u32(len(path)) + path
    block += u32(grid) + u32(grid)
    block += b"".join(struct.pack("<f", 60.0 + (i % grid) * 0.5) for i in range(grid * grid))
    for row in range(cells):
        for col in range(cells):
            weights = (0.0, 0.0, 0.0, 1.0) if (col + row) % 3 else (0.5, 0.0, 0.0, 0.5)
            block += struct.pack("<2i4i", col, row, 0, 2, 0, 0)
            block += struct.pack("<16f", *(weights * 4)) + struct.pack("<4I", *([0xFFFFFFFF] * 4))
    data = bytes([version]) + block
    return data if cut is None else data[:cut]


def tga_mapped():
    colour_map = b"".join(bytes([b, g, r]) for r, g, b, _ in PIXELS)
    header = bytes([0, 1, 1]) + u16(0) + u16(4) + bytes([24]) + u16(0) + u16(0) + u16(2) + u16(2) + bytes([8, 0x20])
    return header + colour_map + bytes([0, 1, 2, 3])


DDPF_ALPHAPIXELS, DDPF_FOURCC, DDPF_RGB = 0x1, 0x4, 0x40


def dds(width, height, levels, pixel_format, data, cube=False):
    caps2 = 0xFE00 if cube else 0
    header = u32(124) + u32(0x1007 | 0x20000) + u32(height) + u32(width) + u32(0) + u32(0) + u32(levels)
    header += b"\0" * 44 + pixel_format + u32(0x1000 | 0x8 | 0x400000) + u32(caps2) + b"\0" * 12
    return b"DDS " + header + data


def dds_argb(width, height, levels, cube=False):
    pixel_format = u32(32) + u32(DDPF_RGB | DDPF_ALPHAPIXELS) + u32(0) + u32(32)
    pixel_format += u32(0xFF0000) + u32(0xFF00) + u32(0xFF) + u32(0xFF000000)
    data = b""
    for _ in range(6 if cube else 1):
        w, h = width, height
        for _ in range(levels):
            data += bytes((x * 37) & 0xFF for x in range(w * h * 4))
            w, h = max(1, w // 2), max(1, h // 2)
    return dds(width, height, levels, pixel_format, data, cube)


def dds_dxt1():
    pixel_format = u32(32) + u32(DDPF_FOURCC) + b"DXT1" + b"\0" * 20
    return dds(4, 4, 1, pixel_format, u16(0xF800) + u16(0x001F) + u32(0x1B1B1B1B))


# --- Command trees --------------------------------------------------------------


def command(index, kind, queue=b""):
    return (
        b'<object name="%d"><binary name="AbstractCmd" value="AAQAAQAAAA=="/>'
        b'<string name="CmdType" value="%s"/>%s</object>' % (index, kind, queue)
    )


def queue(*commands, exit_code=0):
    return (
        b'<object name="AbstractCmdQueue"><integer name="LastCmdExitCode" value="%d"/>'
        b'<object name="Commands">%s</object></object>' % (exit_code, b"".join(commands))
    )


def command_tree(body):
    return b'<?xml version="1.0" ?><root><object name="Queue">' + body + b"</object></root>"


def nation_save(players, last_days=b"3 3 3 3 3", cursor=1):
    return (
        b'<?xml version="1.0" ?><root><object name="StrategLevelModule"><object name="SLPlayersManager">'
        b'<integer name="MyPlayerId" value="0"/><integer name="CurrentPlayerId" value="%d"/>'
        b'<string name="LastDailyUpdates" value="%s"/>%s</object></object></root>' % (cursor, last_days, players)
    )


def strategic_save(body):
    return (
        b'<?xml version="1.0" ?><root><object name="TorvaneSave"><object name="StrategLevelModule">'
        + body
        + b"</object></object></root>"
    )


def strategic_module(flags=b"14", date=b"1914 8 4 2 0 0 0 0", camera=b"0 1 0"):
    return (
        b'<integer name="SaveVersion" value="1"/><integer name="DayCounter" value="12"/>'
        b'<integer name="WeekCounter" value="1"/><integer name="LastDay" value="16"/>'
        b'<float name="FloatRandom" value="0.25"/><string name="Flags" value="%s"/>'
        b'<string name="DateTime" value="%s"/><integer name="GameSpeed" value="2"/>'
        b'<object name="SLPlayersManager"><integer name="MyPlayerId" value="4"/></object>'
        b'<object name="SLCityManager"><integer name="Paris" value="1"/><integer name="Moscow" value="77"/></object>'
        b'<object name="CRelationsManager"><string name="R_0_1" value="1 0 -40 3"/>'
        b'<string name="R_9_1" value="2 0 0 0"/><string name="R_1_0" value="x"/></object>'
        b'<object name="Camera"><string name="Pos" value="4000 300 -4005"/><string name="m_vU" value="1 0 0"/>'
        b'<string name="m_vV" value="0 0 1"/><string name="Direction" value="%s"/>'
        b'<float name="DistanceToTarget" value="300"/></object>' % (flags, date, camera)
    )


def quests_events_messages():
    quest = base64.b64encode(bytes([0, 8, 0, 7, 0, 0, 0, 1, 0, 0, 0]))
    message = base64.b64encode(bytes([0, 13, 0, 6, 0, 0, 0, 3, 0]) + b"IDS" + bytes([1, 0, 0x41, 0]))
    argument = base64.b64encode(bytes([0, 9, 0, 1, 0]) + b"a" + bytes([0, 0, 1, 0, 0x42, 0]))
    return (
        b'<object name="SLQuestManager"><boolean name="IsEnabled" value="true"/>'
        b'<boolean name="TutorialMode" value="false"/><object name="ActiveQuests">'
        b'<object name="0"><binary name="SLQuest" value="%s"/><string name="Type" value="SLHistoricQuest"/>'
        b'<string name="Id" value="Russia_Fuzz"/><string name="EndDate" value="1914 9 1 2 0 0 0 0"/>'
        b'<object name="ScriptParams"><float name="kills" value="3"/></object></object>'
        b'<object name="7"><string name="Type" value="SLRandomQuest"/><string name="Id" value="Gone"/></object>'
        b'</object><object name="RandomQuests"><object name="0"><string name="Type" value="Odd"/></object>'
        b'</object></object>'
        b'<object name="SLEventManager"><boolean name="IsEnabled" value="true"/>'
        b'<string name="TableName" value="FuzzEvents"/><string name="Events" value="Late Missing Early"/></object>'
        b'<object name="MessageManager"><object name="Message_0"><binary name="SLMessage" value="%s"/>'
        b'<string name="Date" value="1914 8 4 2 0 0 0 0"/><object name="Arguments"><object name="0">'
        b'<binary name="SLMessageArg" value="%s"/></object><object name="3"/></object></object>'
        b'<object name="Message_1"><integer name="Type" value="8"/><string name="Ids" value="IDS_X"/></object>'
        b'</object>' % (quest, message, argument)
    )


def saved_node(name, body):
    """A save's tree: the reader hands over the first node under the root,
    and a restore looks for its own node among that one's children."""
    return b'<?xml version="1.0" ?><root><object name="%s">%s</object></root>' % (name, body)


def events_save(table, historic, bonus):
    return saved_node(
        b"StrategLevelModule",
        b'<object name="SLEventManager"><boolean name="IsEnabled" value="true"/>'
        b'<string name="TableName" value="%s"/><string name="Events" value="%s"/></object>'
        b'<object name="SLBonusEventsManager"><string name="Events" value="%s"/></object>'
        % (table, historic, bonus),
    )


def nation(index, persons=b"12_7_30", factors=b"0 0 0 0 0 0 0 0 0 0 0 0 1 1 1", budget=None, processes=b""):
    rows = b"".join(b'<string name="%d" value="%d.5 %d"/>' % (i, 10 * i, i) for i in range(7))
    if budget is None:
        budget = (
            b'<object name="Budget"><object name="Items">%s</object><object name="Percentage">%s</object>'
            b'<string name="IndustryWeeklyIncrease" value="1.0_2.5"/><string name="ScienceWeeklyIncrease" value=""/>'
            b'<object name="RThreshold">%s</object></object>' % (rows, rows, rows)
        )
    return (
        b'<object name="Player_%d"><integer name="MainPersonId" value="12"/><boolean name="IsAlive" value="true"/>'
        b'<integer name="CurrentDay" value="3"/><integer name="ArmySquadsLimit" value="50"/>'
        b'<string name="PlayerFactors" value="%s"/><string name="Persons" value="%s"/>'
        b'<string name="Captives" value="4"/>%s<object name="PlayerAI"><boolean name="ManualBudget" value="true"/>'
        b'</object><object name="Diplomacy"><string name="TradeAgreements" value="0 1.5"/></object>'
        b'<object name="CPoliticSystem"><integer name="CurrentPolitics" value="7"/></object>'
        b'<object name="Cities"><string name="0" value="Paris"/><string name="1" value="Lyon"/></object>'
        b'%s</object>' % (index, factors, persons, budget, processes)
    )


def timer_node(name, duration, function=b"on_timer"):
    return (
        b'<object name="SLTimerCmd"><string name="Name" value="%s"/><integer name="Duration" value="%d"/>'
        b'<string name="OnTimeOutScriptFunc" value="%s"/><object name="ScriptParams">'
        b'<float name="Industry" value="5"/><string name="Science" value="2"/></object></object>'
        % (name, duration, function)
    )


def timer(index, name, duration):
    return command(index, b"SLPlayerTimerCmd", timer_node(name, duration))


# --- Strategic objects ----------------------------------------------------------


def object_save(chunk=None, pos=b"200 20 -100", path=(), influences=(), body=b""):
    parts = []
    if chunk is not None:
        parts.append(b'<binary name="SLMovableGameObject" value="%s"/>' % base64.b64encode(bytes(chunk)))
    parts.append(b'<string name="Pos" value="%s"/>' % pos)
    if path:
        parts.append(b'<object name="Path">%s</object>' % b"".join(
            b'<string name="%s" value="%s"/>' % (name, point) for name, point in path))
    if influences:
        parts.append(b'<object name="SkillsInfluences">%s</object>' % b"".join(
            b'<object name="%s"><string name="Id" value="%s"/><object name="Params">'
            b'<string name="level" value="3"/></object></object>' % (name, ident) for name, ident in influences))
    return saved_node(b"Person_0", b'<object name="Person">%s%s</object>' % (b"".join(parts), body))


def daily_processes(*timers):
    block = command(0, b"SLDailyProcesses", b'<object name="CmdQueue">%s</object>' % queue(
        command(0, b"SLInfiniteEmptyCommand"), *timers))
    return b'<object name="SLDailyProcessesQueue">%s</object>' % block[len(b'<object name="0">'):-len(b"</object>")]


def army_blob(misinformation, limit, length=8):
    return base64.b64encode(struct.pack("<BHfi", 0, length, misinformation, limit)).decode().encode()


def unit_blob(health, experience=0.0, moral=1.0, stamina=0.0, length=16):
    return base64.b64encode(struct.pack("<BHffff", 0, length, health, experience, moral, stamina)).decode().encode()


def squad(index, kind, units, count=None, tactic=b""):
    body = b"".join(b'<binary name="Unit%d" value="%s"/>' % (j, unit) for j, unit in units)
    return (
        b'<object name="Squad%d"><integer name="Id" value="%d"/><string name="Type" value="%s"/>'
        b'<integer name="CountUnits" value="%d"/>%s%s</object>'
        % (index, 40 + index, kind, len(units) if count is None else count, body, tactic)
    )


def army(state, *squads, extra=b""):
    return saved_node(
        b"Person_0",
        b'<object name="Army">%s<integer name="PlayerId" value="0"/>'
        b'<string name="SLUniq" value="u7"/><integer name="SupportArt" value="7"/>%s'
        b'<object name="ArmySquads">%s</object></object>' % (state, extra, b"".join(squads)),
    )


# --- Abilities ----------------------------------------------------------------


def profession_blob(name, level, slots=0, enabled=1, dexp=0.0, added=0, length=None):
    body = struct.pack("<i", level) + struct.pack("<H", len(name)) + name
    body += struct.pack("<iBfi", slots, enabled, dexp, added)
    return base64.b64encode(struct.pack("<BH", 0, len(body) if length is None else length) + body).decode().encode()


def skill_blob(name, profession, state=0, reloading=0, enabled=1, length=None):
    body = struct.pack("<B", state) + struct.pack("<H", len(name)) + name
    body += struct.pack("<H", len(profession)) + profession + struct.pack("<iB", reloading, enabled)
    return base64.b64encode(struct.pack("<BH", 0, len(body) if length is None else length) + body).decode().encode()


def abilities(professions=b"", skills=b"", spy=b"", experience=b"350", spec=b"Leader"):
    return saved_node(
        b"Person_0",
        b'<object name="SLPersonAbilities"><integer name="Experience" value="%s"/>'
        b'<string name="SpecId" value="%s"/><object name="Professions">%s</object>'
        b'<object name="SpecSkills">%s</object>%s</object>' % (experience, spec, professions, skills, spy),
    )


def binary_entry(index, kind, blob, extra=b""):
    return b'<object name="%s"><binary name="%s" value="%s"/>%s</object>' % (index, kind, blob, extra)


# --- Persons ------------------------------------------------------------------


def person_blob(politic=2, in_game=1, dead=0, sel=b"SelectedFx", unsel=b"PlainFxAbc", killer=1.0, length=None):
    payload = struct.pack("<iBB", politic, in_game, dead) + u16(len(sel)) + sel + u16(len(unsel)) + unsel + f32(killer)
    return base64.b64encode(struct.pack("<BH", 0, len(payload) if length is None else length) + payload)


def walk_blob(tolerance, x, y, z, length=16):
    return base64.b64encode(struct.pack("<BHifff", 0, length, tolerance, x, y, z))


def person_order(index, kind, keys=b"", actor=0, inner=b""):
    return command(index, kind, inner + b'<integer name="ActorId" value="%d"/>' % actor + keys)


def person_save(body):
    return saved_node(b"SLPersonManager", body)


def person_node(pid, keys, orders=b""):
    return (
        b'<object name="Person_%d"><integer name="Id" value="%d"/>%s'
        b'<object name="ActionCmdQueue">%s</object></object>' % (pid, pid, keys, queue(*orders) if orders else b"")
    )


def approach(index, walk_kind=b"SLGoToPointActionCmd"):
    walk = person_order(0, walk_kind, b'<binary name="SLGoToPointActionCmd" value="%s"/>' % walk_blob(5, 20.0, 0.0, 0.0))
    serial = command(0, b"CommandBlockSerial", queue(walk))
    check = command(1, b"SLCheckCityPlayerCmd", b'<string name="City" value="Berlin"/><integer name="PlayerId" value="1"/>')
    return command(index, b"CommandBlockOR", queue(serial, check))


# --- Cities -------------------------------------------------------------------


def chunk_text(text):
    return struct.pack("<H", len(text)) + text


def city_blob(player=0, nation=b"France", building=b"", length=None):
    payload = struct.pack("<iiii", player, -1, 12, 0) + chunk_text(nation) + struct.pack("<Bi", 1, 40)
    payload += struct.pack("<B", 0) + chunk_text(building)
    return base64.b64encode(struct.pack("<BH", 0, len(payload) if length is None else length) + payload)


def query_blob(icon=b"slbq_bq_icon_building", name="Depot", units=None):
    wide = name.encode("utf-16-le")
    payload = struct.pack("<ffB", 100.0, 10.0, 0) + chunk_text(icon)
    payload += struct.pack("<H", len(name) if units is None else units) + wide
    return base64.b64encode(struct.pack("<BH", 0, len(payload)) + payload)


def squad_query_blob(kind=b"Infantry", days=(2, 1, 50)):
    payload = chunk_text(kind) + struct.pack("<iii", *days)
    return base64.b64encode(struct.pack("<BH", 0, len(payload)) + payload)


def city_save(block=None, buildings=b"", squads=b"", built=b"", flags=b"4", extra=b""):
    parts = []
    if block is not None:
        parts.append(b'<binary name="SLCity" value="%s"/>' % block)
    parts.append(b'<object name="SLLocalConstructionStack"><string name="City" value="Paris"/>')
    if buildings:
        parts.append(b'<object name="BuildingsQueries">%s</object>' % buildings)
    if squads:
        parts.append(b'<object name="SquadsQueries">%s</object>' % squads)
    parts.append(b"</object>")
    if built:
        parts.append(b'<object name="Buildings">%s</object>' % built)
    parts.append(b'<string name="Flags" value="%s"/>' % flags)
    return b'<?xml version="1.0" ?><root><object name="0">%s%s</object></root>' % (b"".join(parts), extra)


def fortification(payload=None, flags=b"2", extra=b""):
    """A city's "SLFortification" child: the 21-byte block (builder, timer,
    time, strikes, picture, guard) or, given, other bytes as its payload."""
    if payload is None:
        payload = struct.pack("<iiifiB", 7, 12, 29, 1.5, 3, 1)
    blob = base64.b64encode(struct.pack("<BH", 0, len(payload)) + payload)
    return (b'<object name="SLFortification"><binary name="SLFortification" value="%s"/>'
            b'<string name="Flags" value="%s"/><boolean name="IsVisible" value="true"/>%s</object>'
            % (blob, flags, extra))


def building_query(index, blob, building=b"Depot", remained=2):
    return (
        b'<object name="%s"><string name="QueryType" value=""/><binary name="BaseConstrQuery" value="%s"/>'
        b'<string name="BuildingId" value="%s"/><integer name="BuildTime" value="3"/>'
        b'<integer name="Remained" value="%d"/><integer name="Complete" value="33"/></object>'
        % (index, blob, building, remained)
    )


def squad_query(index, blob):
    return (
        b'<object name="%s"><binary name="BaseConstrQuery" value="%s"/><binary name="SquadQuery" value="%s"/>'
        b"</object>" % (index, query_blob(b"slbq_bq_icon_war_unit", "Infantry"), blob)
    )


def person_row(name, key, birth, death, professions):
    return (b'<object name="%s">%s<string name="tmBirth" value="%s"/><string name="tmDead" value="%s"/>'
            b'<string name="Professions" value="%s"/><string name="strLastName" value="IDS_LastName_%s"/></object>'
            % (name, key, birth, death, professions, name))


def person_table(rows):
    return (b'<?xml version="1.0" ?><root><object name="GameParams"><object name="StrategicPerson">%s</object>'
            b'<object name="PersonProfessions"><object name="General"><boolean name="IsArmy" value="true"/>'
            b'</object></object><object name="Radiuses"><object name="General"><integer name="MinRadius" '
            b'value="10"/></object></object></object></root>' % rows)


# --- The corpus -----------------------------------------------------------------


def tree_record(version, type_id, position, yaw=0.5, state=2):
    """One tree of the map data in the layout of its version."""
    out = struct.pack("<BH3f", version, type_id, *position)
    if version > 4:
        out += struct.pack("<f", yaw)
    if version < 6:
        out += struct.pack("<f", 1.0)
    if 1 < version < 6:
        out += b"\0"
    if 2 < version < 6:
        out += bytes(4)
    if 3 < version < 6:
        out += struct.pack("<i", state)
    if version >= 6:
        out += struct.pack("<B", state)
    return out


def tree_records():
    """Map data (mode byte 0), tree type catalogues (1) and bird-point files (2)."""
    trees = [tree_record(6, 1, (1, 2, 3)), tree_record(6, 3, (10, 0, -20)), tree_record(4, 2, (5, -1, 7))]
    types = (
        b'<root><object name="TreesTypes"><object name="Oak"><integer name="type" value="0"/>'
        b'<integer name="GameId" value="1"/><string name="Leaves" value="a b"/>'
        b'<string name="EmiterBoxSize" value="1 2"/><string name="EmiterDeltaPos" value="x"/></object>'
        b'<object name="Oak2"><integer name="GameId" value="1"/><boolean name="DamagedByTank" value="true"/>'
        b"</object></object></root>"
    )
    return {
        "forest.bin": b"\0" + struct.pack("<I", len(trees)) + b"".join(trees),
        "short.bin": b"\0" + struct.pack("<I", 5) + tree_record(6, 1, (1, 2, 3))[:9],
        "versions.bin": b"\0" + struct.pack("<I", 6) + b"".join(tree_record(v, 2, (v, 0, -v)) for v in range(1, 7)),
        "types.xml": b"\1" + types,
        "birds.xml": b'\2<All><BirdPos><Translate x="1" y="2" z="3"/></BirdPos><BirdPos/></All>',
        "rootless.xml": b"\2<Points><BirdPos/></Points>",
    }


def particle_definitions(data):
    """The game's effect definitions renamed to the fuzz target's "Fuzz", and broken ones."""
    found = {}
    folder = os.path.join(data, "Particles")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".lua"):
            with open(os.path.join(folder, name), "rb") as f:
                text = f.read()
            found[name] = re.sub(rb"\b" + re.escape(name[:-4].encode()) + rb"\b", b"Fuzz", text)
    found["syntax.lua"] = b"function ps_init(ps) ps:createSubSystem( end"
    found["quota.lua"] = b"function ps_init(ps) local s = ps:createSubSystem() s:setQuota(-1) s:setQuota(1e12) end"
    found["rate.lua"] = (b"function ps_init(ps) local e = ps:createSubSystem():createEmitter('box') "
                         b"e:setEmissionRate(1e30, 1e30) e:setEmissionRate(0/0, -1) e:setSize(0, 0, 0) end")
    found["self.lua"] = b"function ps_init(ps) import_psystem('Fuzz', ps) end"
    found["kinds.lua"] = (b"Fuzz = { init = function(ps) local s = ps:createTypedSubSystem('tracer') "
                          b"s:createEmitter('extbox') s:createEmitter('simple') s:setTexture(1) "
                          b"s:setDecalMode(5, 1) s:setLightMode(true) s:setDeque('x') end }")
    return found


# --- Physics shape pairs -----------------------------------------------------


def phisics_shape(kind, position=(0, 0, 0), angles=(0, 0, 0), numbers=(), extra=b"", flags=0):
    """One shape of fuzz_phisics_pairs: kind byte, position, Euler angles, the kind's numbers."""
    out = bytes([kind | flags]) + b"".join(f32(v) for v in position) + b"".join(f32(v) for v in angles)
    return out + extra + b"".join(f32(v) for v in numbers)


def phisics_terrain(heights, cell, position=(0, 0, 0)):
    data = bytes([len(heights), cell & 0xFF]) + b"".join(f32(v) for v in heights)
    return phisics_shape(4, position, extra=data)


def phisics_mesh(vertices, indices, position=(0, 0, 0)):
    data = bytes([len(vertices), len(indices)]) + b"".join(f32(v) for v in vertices)
    data += b"".join(struct.pack("<h", i) for i in indices)
    return phisics_shape(5, position, extra=data)


def phisics_pair(first, second, body=((0, 0, 0), (0, 0, 0), (0, 0, 0))):
    return b"".join(f32(v) for vector in body for v in vector) + first + second


def phisics_seeds():
    box = phisics_shape(0, numbers=(1, 1, 1))
    return {
        "box_box_face": phisics_pair(box, phisics_shape(0, (0.9, 0, 0), numbers=(1, 1, 1))),
        "box_box_edge": phisics_pair(
            phisics_shape(0, angles=(0.785398, 0, 0), numbers=(1, 1, 1)),
            phisics_shape(0, (0, 1.36, 0), (0, 0, 0.785398), numbers=(1, 1, 1)),
        ),
        "box_plane": phisics_pair(phisics_shape(0, (0, 0.4, 0), numbers=(1, 1, 1)), phisics_shape(3, numbers=(0, 1, 0, 0))),
        "sphere_box": phisics_pair(phisics_shape(1, (0.2, 0.9, 0), numbers=(0.5,)), box),
        "sphere_sphere": phisics_pair(phisics_shape(1, numbers=(1,)), phisics_shape(1, (1.5, 0, 0), numbers=(1,))),
        "ray_sphere_in_transform": phisics_pair(
            phisics_shape(2, (0, 5, 0), numbers=(0, -10, 0)), phisics_shape(1, numbers=(1,), flags=8)
        ),
        "ray_box": phisics_pair(phisics_shape(2, (0.1, 5, 0), numbers=(0, -10, 0)), box),
        "ray_mesh": phisics_pair(
            phisics_shape(2, (0.2, 5, 0.2), numbers=(0, -10, 0)),
            phisics_mesh([0, 0, 0, 1, 0, 0, 0, 0, 1, 5, 5, 5], [0, 1, 2, 0, 3, 9, 1]),
        ),
        "terrain_box": phisics_pair(
            phisics_terrain([0.0] * 16, 1), phisics_shape(0, (1.5, 0.4, 1.5), numbers=(2, 1, 2), flags=32)
        ),
        "terrain_ray": phisics_pair(phisics_terrain([0, 1, 2, 0, 1, 2, 0, 1, 2], 2), phisics_shape(2, (0.5, 4, 0.5), numbers=(3, -6, 2))),
        "water_box_on_body": phisics_pair(
            phisics_shape(6, numbers=(0, 1, 0, 0, 1, 0, 0, 1, 2, 0.5)),
            phisics_shape(0, numbers=(1, 1, 1), flags=16),
            body=((0, -0.25, 0), (1, 0, 0), (0, 0, 3)),
        ),
        "flat_box_in_water": phisics_pair(
            phisics_shape(6, numbers=(0, 1, 0, 0, 1, 0, 0, 0, 1, 1)),
            phisics_shape(0, numbers=(0, 0, 0), flags=16),
            body=((0, -1, 0), (1, 1, 1), (1, 1, 1)),
        ),
    }


# --- Physics world orders ----------------------------------------------------


def phisics_order(opcode, slot=0, numbers=()):
    """One order of fuzz_phisics_world: opcode, body slot, its floats."""
    return bytes([opcode, slot]) + b"".join(f32(v) for v in numbers)


def phisics_world_seeds():
    step = phisics_order(7, numbers=(0.02,))
    stack = phisics_order(5, numbers=(0, -0.5, 0)) + b"".join(
        phisics_order(0, numbers=(1, 1, 1)) + phisics_order(1, i, numbers=(0, 0.5 + i, 0)) for i in range(4)
    )
    return {
        "stack_settles": stack + step * 20,
        "push_delete_readd": stack + step * 3 + phisics_order(3, 1, numbers=(0, 50, 0)) + step
        + phisics_order(4, 2) + step + phisics_order(0x50, numbers=(0.5,)) + step * 3 + phisics_order(6) + step * 2,
        "bad_parameters": stack + phisics_order(9) + bytes([0, 0]) + f32(float("nan")) + step * 3
        + phisics_order(2, 0, numbers=(float("nan"), 0, 0)) + step * 3 + phisics_order(8) + phisics_order(8),
    }


def seeds(repository):
    data = os.path.join(repository, "Data")
    shader_folder = os.path.join(data, "Shader")
    shaders = {}
    for name in sorted(os.listdir(shader_folder)):
        if name.endswith((".qfx", ".qfxh")):
            with open(os.path.join(shader_folder, name), "rb") as f:
                shaders[name] = f.read()
    configs = {}
    defaults = os.path.join(repository, "defaults")
    for name in sorted(os.listdir(defaults)):
        with open(os.path.join(defaults, name), "rb") as f:
            configs[name] = f.read()

    # A collection's effect source starts after the header's block; the
    # shared header is put in place of its include.
    effect_sources = {}
    for name, text in shaders.items():
        if name.endswith(".qfx"):
            start = text.find(b"}\n\n", text.find(b"FxHeader"))
            source = text[start + 3 :] if start > 0 else text
            effect_sources[name] = source.replace(b'#include "common.qfxh"', shaders.get("common.qfxh", b""))

    texts = {}
    text_folder = os.path.join(data, "Texts")
    for name in sorted(os.listdir(text_folder)):
        if name.endswith((".st", ".stt", ".ast")):
            with open(os.path.join(text_folder, name), "rb") as f:
                texts[name] = f.read()

    def wide(text):
        return ("\ufeff" + text).encode("utf-16-le")

    nested = queue(command(0, b"CommandBlockSerial", queue(command(0, b"CommandBlockOR"), command(1, b"LastCmdExitCode"))))
    return {
        "sma": {
            "one.sma": sma1([(b"Data\\a.txt", b"first"), (b"Data\\Shader\\b.qfx", b"FxHeader { }")]),
            "two.sma": sma2([(b"Data\\raw.txt", b"raw bytes", False), (b"Data\\packed.xml", ATTRIBUTE_XML, True)]),
            "empty.sma": sma2([]),
        },
        "attr_xml": {
            "tree.xml": ATTRIBUTE_XML,
            "tree.xml.gz": gzip.compress(ATTRIBUTE_XML, 9),
            "include.xml": b'<root><object name="A"><include file="input.xml"/><integer name="B" value="2"/></object></root>',
        },
        "qip": {
            "tree.qip": qip_image(),
            "tree.xml": b'<?xml version="1.0" ?><root><object name="Root"><integer name="Body" value="-7"/>'
            b'<vector3 name="Pos" value="1,2,3"/><ivector name="Ids" value="3,-4"/>'
            b'<object name="G"><string name="Hat" value="tall"/></object></object></root>',
        },
        "image": {
            "rgb.bmp": bmp24(),
            "palette.bmp": bmp8(),
            "rgb.tga": tga(2, 24),
            "rle.tga": tga(10, 32),
            "mapped.tga": tga_mapped(),
            "argb.dds": dds_argb(4, 4, 3),
            "dxt1.dds": dds_dxt1(),
            "cube.dds": dds_argb(2, 2, 1, cube=True),
        },
        "tga_image": {
            "rgb.tga": tga(2, 24),
            "argb.tga": tga(2, 32),
            "short.tga": tga(2, 32)[:-3],
            "mapped.tga": tga_mapped(),
        },
        "landscape_block": {
            "small.bin": landscape_block(7),
            "old.bin": landscape_block(6),
            "cut.bin": landscape_block(7, cut=2000),
            "outside.bin": landscape_block(7, path=b"..\\Data\\x.xml"),
        },
        "sl_heightmap": {
            "small.hmap": u32(2) + u32(2) + f32(0) + f32(-5) + f32(-16) + f32(16) + f32(30) + f32(0)
            + f32(1) + f32(2) + f32(-20000) + f32(4),
            "short.hmap": u32(4) + u32(4) + bytes(24) + f32(1),
        },
        "sl_grid": {
            "open.bin": u32(3) + u32(2) + bytes(6),
            "walled.bin": u32(4) + u32(3) + bytes([0, 160, 0, 0, 0, 160, 0, 0, 0, 0, 0, 0]),
            "short.bin": u32(9) + u32(9) + bytes(5),
        },
        "strategic_cities": {
            "two.xml": b'<?xml version="1.0" ?><All><Object><ObjectType value="0" /><Name value="City_Paris" />'
            b'<ObjectFileName value="city.obj" /><Translate x="1" y="2" z="3" /><Scale x="1" y="1" z="1" />'
            b'<Rotate x="0" y="0" z="0" /></Object><Object><ObjectType number="2" />'
            b'<Name value="Fort_a_b_Paris" /></Object></All>',
            "odd.xml": b'<All><Object><ObjectType value="" NUMBER="x"/><Name value="__a__b_"/>'
            b'<Translate x="1,5" z="nan"/></Object><Object/></All>',
            "broken.xml": b"<All><Object><Name value=\"City_",
        },
        "sl_borders": {
            "small.dat": b'<?xml version="1.0" ?><root><object name="StrategicBorders">'
            b'<integer name="Alba0Bria.obj" value="0" /><integer name="Alba1Bria.obj" value="0" />'
            b'<integer name="Alba2.obj" value="0" /><integer name="Cora.obj" value="0" />'
            b'<integer name="00Ab00Cd0.obj" value="0" /><integer name="Ab0Cd0Ef.obj" value="0" />'
            b'</object></root>',
            "odd.dat": b'<root><object name="B"><string name=".obj" value="x"/><integer name="1" />'
            b'<integer name="2.2.2" value="0"/><object name="0"/></object></root>',
            "binary.dat": b"qipa" + bytes(3) + b"\x01",
            "broken.dat": b"<root><object name=\"S\"><integer name=\"A0",
        },
        "sea_path_table": {
            "two.spt": bytes([2]) + u32(0) + u32(0) + u32(0) + u32(0) + u32(1) + u32(2) + f32(0) + f32(0) + f32(0)
            + f32(1) + f32(0) + f32(-1) + u32(1) + u32(0) + u32(0) + u32(1) + u32(1) + u32(0),
            "stale.spt": bytes([3]) + u32(0) + u32(1) + u32(0),
        },
        # The target holds its input as "fuzz.qfx": a collection that compiles
        # its own source names it so, or its load stops at the first source.
        "qfx": {
            name: text.replace(b"compile %s (" % name[: -len(".qfx")].encode(), b"compile fuzz (")
            for name, text in shaders.items()
            if name.endswith(".qfx")
        },
        "effect": effect_sources,
        "config": dict(
            configs,
            **{"lexer.txt": b'a\t1\nb "two words" // comment\n/* block */ c 1.5e3 -0x1F { } ; \\\n"unterminated'},
        ),
        "command_line": {
            "switches.txt": b"-s --editor",
            "options.txt": b'--mapName "Verdun 1916" --testName units --testParams "a b"',
            "short.txt": b"-e -mapName x",
        },
        "lua_loops": {
            "break.lua": b"for i = 1, 3 do\n  while true do\n    break 2\n  end\nend\n",
            "continue.lua": b"for i = 1, 3 do\n  for j = 1, 3 do\n    if j == 2 then continue 2 end\n  end\nend\n",
            "strings.lua": b'local s = [[ break 2 ]] .. "continue 3" -- break 4\nrepeat continue until true\n',
        },
        "command_queue": {
            "flat.xml": command_tree(queue(command(0, b"CommandBlockAND"), command(1, b"CommandIF"), exit_code=3)),
            "nested.xml": command_tree(nested),
        },
        "console_file": {
            "lines.txt": "print(1+1)\ng_ticksBySec 30\n".encode("utf-16-le") + bytes(4),
            "cyrillic.txt": "\u041f\u0440\u0438\u0432\u0435\u0442\n".encode("utf-16-le") + bytes(4),
            "odd.txt": "cut\nhere".encode("utf-16-le")[:-1],
            "unterminated.txt": "no end mark".encode("utf-16-le"),
        },
        "date": {
            "format.txt": b"%d.%d.%d\n4.8.1914",
            "pattern.txt": b"yyyy.mm.dd\n1914.08.04",
            "reversed.txt": b"dd.mm.yyyy\n11.11.1918",
            "save.txt": b"%d %d %d\n1914 8 4 2 0 0 0 0",
            "short.txt": b"yyyy.mm.dd\n1914.0",
            "bad_save.txt": b"%2d%2d%4d %d:%d:%d\n1914 4 31 2 0 0 0 0",
        },
        "particle_definition": particle_definitions(data),
        "tree_records": tree_records(),
        "text_tables": dict(
            texts,
            **{
                "cr_only.st": wide("head\rIDS_A\rtext a\rIDS_B\rtext b"),
                "odd.st": wide("head\r\nIDS_A\r\ntext")[:-1],
                "stray.stt": wide("head\nstray\n##NEW_REC##\nK\n##TEXT_BEGIN##\nbody\n##TEXT_END##\nstray\n"),
                "open.ast": wide("head\n##NEW_REC##\nk\n##TEXT_BEGIN##\n{a}\n\n##ATTRIBUTES_BEGIN##\na%text=[x]"),
            },
        ),
        "gui_script": {
            "wiring.lua": b"set_on_mouse_clicked('P', 'h_destroy') set_on_mouse_pressed('L', 'h_disable') "
            b"set_on_mouse_entered('P', 'h_keep') set_on_mouse_moved('P', 'h_use') "
            b"set_on_mouse_released('C', 'h_error') set_on_mouse_exited('P', 'h_enable')",
            "methods.lua": b"local p = ge_get('P') p:set_width('12') p:set_caption(12.9) p:set_colour(5) "
            b"local l = get_listbox('L') l:select({}) l:set_items(' \t ') l:get_item_caption(-9) "
            b"get_checkbox('C'):set_state(true) p:get_children().by_key['P/L']:hide()",
            "forged.lua": b"local p = ge_get('P') local f = { _ptr = p._ptr } p.hide(f) p.get_name(get_listbox('L')) "
            b"ge_destroy('P') p:show() ge_get('P') set_on_mouse_click('P', 'os.exit()')",
            "templates.lua": b"ge_create_template('Panel', 'T') ge_derive_template('T', '', 'T2') "
            b"ge_create_from_template('T2', 'Panel', 'I') ge_get('P'):add_child(ge_get('I')) ge_destroy_template('T')",
        },
        "sl_person_save": {
            "whole.xml": person_save(
                person_node(0, b'<binary name="SLPersonBinary" value="%s"/><string name="Flags" value="2048"/>'
                    b'<integer name="PlayerId" value="0"/><object name="CitiesInRadiuses">'
                    b'<string name="General" value="0 1 "/></object>' % person_blob(),
                    [approach(0),
                     command(1, b"CommandIF"),
                     person_order(2, b"SLAttackCityActionCmd", b'<string name="City" value="Berlin"/>'),
                     person_order(3, b"SLAttackPersonActionCmd", b'<integer name="TargetId" value="1"/><integer name="Tolerance" value="9"/>'
                         b'<string name="OldTargetPos" value="1 2 3"/><string name="AccessibledTerritories" value="0 1"/>'),
                     person_order(4, b"SLForcesExchangeActionCmd", b'<integer name="TargetPersonId" value="1"/><boolean name="IsFortification" value="false"/>'),
                     person_order(5, b"SLBuildFortificationActionCmd"),
                     person_order(6, b"SLSeaModeActionCmd", b'<string name="City" value="Paris"/>')])
                + person_node(1, b'<binary name="SLPersonBinary" value="%s"/><integer name="PlayerId" value="1"/>' % person_blob(sel=b"", unsel=b"x"),
                    [person_order(0, b"SLCollectSquadsBeforeAttackForAIActionCmd", b'<integer name="TargetPersonId" value="-1"/><string name="City" value="Paris"/>', actor=1),
                     person_order(1, b"SLGetReinforcementForAIActionCmd", b'<string name="City" value="Paris"/><integer name="ReinforcingPersonId" value="2"/>', actor=1),
                     person_order(2, b"SLTransferSquadsForAIActionCmd", b'<string name="City" value="Berlin"/><integer name="Mode" value="1"/><integer name="MaxSquadsCount" value="2"/>', actor=1),
                     person_order(3, b"SLEscortActionCmd", b'<integer name="TargetId" value="2"/>', actor=1),
                     person_order(4, b"SLRemoveEscortActionCmd", actor=1),
                     person_order(5, b"SLRemoveTaskAICmd", actor=1),
                     person_order(6, b"SLCollectSquadsForAIActionCmd", actor=1),
                     person_order(7, b"SLGoToPointForAIActionCmd", b'<binary name="SLGoToPointActionCmd" value="%s"/>' % walk_blob(3, 10.0, 0.0, 0.0), actor=1),
                     person_order(8, b"SLGoToPersonForAIActionCmd", b'<integer name="TargetId" value="0"/><integer name="Tolerance" value="4"/>', actor=1)])
            ),
            "older.xml": person_save(person_node(2, b'<integer name="PoliticType" value="3"/><boolean name="InGame" value="true"/>'
                b'<string name="EffectNameSel" value="a"/><float name="AntiKillerFactor" value="2"/><integer name="PlayerId" value="7"/>',
                [person_order(0, b"SLGoToPointActionCmd", b'<float name="PosX" value="1"/><float name="PosY" value="2"/>'
                     b'<float name="PosZ" value="3"/><integer name="Tolerance" value="0"/>', actor=2)])),
            "bad.xml": person_save(person_node(0, b'<binary name="SLPersonBinary" value="%s"/><string name="Flags" value="x9"/>'
                b'<object name="CitiesInRadiuses"><string name="General" value="x 99 -1"/></object>' % person_blob(length=9000),
                [person_order(0, b"SLGoToPointActionCmd", b'<binary name="SLGoToPointActionCmd" value="%s"/>' % walk_blob(1, 0, 0, 0, length=40)),
                 person_order(1, b"SLGoToPersonActionCmd", b'<string name="OldTargetPos" value="1 2"/>'),
                 person_order(2, b"SLAttackPersonActionCmd", b'<string name="AccessibledTerritories" value="1 junk"/>', actor=-1),
                 command(3, b"NoSuchKind")])),
        },
        "sl_army_save": {
            "whole.xml": army(
                b'<binary name="SLArmy" value="%s"/><integer name="ArtSupportBonus" value="2"/>' % army_blob(0.5, 40),
                squad(0, b"Infantry_France", [(j, unit_blob(0.5 + 0.1 * j, 0.2)) for j in range(6)]),
                squad(1, b"Bomber_France", [(0, unit_blob(1.0)), (1, unit_blob(0.0))], tactic=b'<boolean name="Tactic" value="true"/>'),
                squad(2, b"Tank_Germany", [(0, unit_blob(2.0, 1.0))]),
            ),
            "older_keys.xml": army(
                b'<float name="MisinformationFactor" value="0.5"/><integer name="SquadsLimit" value="2"/>',
                squad(0, b"Infantry_France", [(0, unit_blob(1.0))]),
                squad(1, b"Infantry_France", [(0, unit_blob(1.0))]),
                squad(2, b"Infantry_France", [(0, unit_blob(1.0))]),
            ),
            "bad.xml": army(
                b'<binary name="SLArmy" value="%s"/>' % army_blob(1.0, 50, length=300),
                squad(0, b"Zeppelin_Germany", [(0, unit_blob(1.0))]),
                squad(3, b"Infantry_France", [(0, unit_blob(1.0, length=90)), (4, unit_blob(0.5))], count=2000000000),
                squad(9, b"", []),
            ),
            "battle_result.xml": saved_node(
                b"Battle",
                b'<object name="Army"><object name="ArmySquads">'
                b'<object name="Squad0"><object name="Unit0"><float name="Health" value="0"/>'
                b'<float name="Experience" value="0.75"/></object><string name="Unit1" value="x"/></object>'
                b"</object></object>",
            ),
        },
        "sl_abilities_save": {
            "whole.xml": abilities(
                binary_entry(b"0", b"SLProfession", profession_blob(b"Leader", 2, 1, 1, 50.0, 1))
                + binary_entry(b"1", b"SLProfession", profession_blob(b"Spy", 0)),
                binary_entry(b"0", b"SLSkill", skill_blob(b"Rally", b"Leader", 1, 2, 0),
                    b'<object name="Params"><float name="bonus" value="3"/></object>'),
                b'<object name="SpyAbility"><boolean name="IsSpySearchEnabled" value="false"/>'
                b'<float name="SecretivenessFactor" value="0.5"/><string name="AntiSpyWatchers" value="12 7 30"/></object>',
            ),
            "older_keys.xml": abilities(
                b'<object name="0"><string name="Id" value="General"/><integer name="Level" value="1"/>'
                b'<integer name="SkillsCount" value="0"/><boolean name="IsExpEnabled" value="true"/>'
                b'<float name="DExp" value="12.5"/><integer name="SkillsAdded" value="0"/></object>',
                b'<object name="0"><string name="Id" value="Rally"/><string name="ProfId" value="Leader"/>'
                b'<boolean name="State" value="false"/><integer name="ReloadingTime" value="1"/>'
                b'<boolean name="IsEnabled" value="true"/></object>',
            ),
            "bad.xml": abilities(
                binary_entry(b"3", b"SLProfession", profession_blob(b"Leader", 9))
                + binary_entry(b"0", b"SLProfession", profession_blob(b"Spy", 1, length=4))
                + binary_entry(b"x", b"SLProfession", profession_blob(b"General", -7)),
                binary_entry(b"1", b"SLSkill", skill_blob(b"Rally", b"", length=9000))
                + b'<object name="0"><string name="SLSkill" value="x"/></object>',
                b'<object name="SpyAbility"><string name="AntiSpyWatchers" value="12  x -3 99999999999"/></object>',
                experience=b"-5",
            ),
        },
        "sl_city_save": {
            "fort.xml": city_save(city_blob(), extra=fortification()),
            "fort_short.xml": city_save(city_blob(), extra=fortification(struct.pack("<ii", 7, 12), flags=b"x2")),
            "fort_older.xml": city_save(
                city_blob(),
                extra=b'<object name="SLFortification"><integer name="BuilderId" value="-1"/>'
                b'<integer name="BuildingTimer" value="0"/><float name="ArtStrikesCount" value="2.5"/>'
                b'<string name="Flags" value="4"/></object>',
            ),
            "whole.xml": city_save(
                city_blob(),
                buildings=building_query(b"0", query_blob()) + building_query(b"1", query_blob(name="Works"), b"Works"),
                squads=squad_query(b"0", squad_query_blob()),
                built=b'<string name="0" value="Residence"/><string name="1" value="Depot"/>',
            ),
            "older.xml": b'<?xml version="1.0" ?><root><object name="0"><integer name="PlayerId" value="1"/>'
            b'<boolean name="IsEpidemic" value="true"/><string name="Nation" value="Germany"/>'
            b'<object name="SLLocalConstructionStack"><object name="BuildingsQueries"><object name="0">'
            b'<float name="costIndustrial" value="5"/><widestring name="visibleName" value="RABlAHAAbwB0AA=="/>'
            b'<string name="BuildingId" value="Depot"/><integer name="Remained" value="1"/></object></object>'
            b"</object></object></root>",
            "bad.xml": city_save(
                city_blob(player=77, length=9000),
                buildings=building_query(b"5", query_blob()) + building_query(b"0", query_blob(units=40))
                + building_query(b"x", query_blob()),
                squads=squad_query(b"0", squad_query_blob(b"Zeppelin", (0, -3, 900))),
                built=b'<string name="3" value="Depot"/><integer name="0" value="4"/>',
                flags=b"nine",
            ),
        },
        "sl_person_table": {
            "campaign.xml": person_table(
                person_row(b"Joffre", b'<integer name="Key" value="1"/>', b"12.1.1852", b"3.1.1931", b"General;3;Leader;1")
                + person_row(b"Apis", b'<integer name="Key" value="48"/>', b"17.8.1876", b"26.6.1917", b"Spy;2")
                + person_row(b"Foch", b'<integer name="Key" value="2"/>', b"2.10.1851", b"20.3.1929", b"General;3")),
            "bad_rows.xml": person_table(
                person_row(b"NoKey", b"", b"31.2.1880", b"1.1", b"General")
                + person_row(b"Text", b'<string name="Key" value="x"/>', b"0.0.0", b"", b"Leader;x;Spy")
                + person_row(b"Twin", b'<integer name="Key" value="2"/>', b"99.99.99999", b"1.1.1", b";;;")
                + person_row(b"Twin2", b'<integer name="Key" value="2"/>', b"-1.-1.-1", b"1.13.1900", b"General;-5")),
        },
        "sl_events_save": {
            "both.xml": events_save(b"FuzzEvents", b"Late Blank Early ", b"France_Later|France_Gift|"),
            "unknown_names.xml": events_save(b"FuzzEvents", b"Ghost  Late Late", b"Ghost|France_Later||"),
            "no_table.xml": events_save(b"NoSuchTable", b"Early", b""),
            "empty.xml": saved_node(
                b"StrategLevelModule",
                b'<object name="SLEventManager"/>'
                b'<object name="SLBonusEventsManager"><integer name="Events" value="7"/></object>',
            ),
        },
        "sl_nation_save": {
            "whole.xml": nation_save(
                nation(0, processes=daily_processes(timer(1, b"War", 3), timer(2, b"War", 1)))
                + nation(1)
                + nation(4, budget=b'<object name="Resources"><integer name="Industry" value="40"/></object>')
            ),
            "bad_values.xml": nation_save(
                nation(1, persons=b"5_x__-3_", factors=b"0.5 2", budget=b'<object name="Budget"/>'),
                last_days=b"7 7",
                cursor=9,
            ),
            "unknown_command.xml": nation_save(
                nation(2, processes=daily_processes(command(1, b"SLNoSuchCmd"))), last_days=b""
            ),
        },
        "sl_object_restore": {
            "whole.xml": object_save(
                chunk=[0, 7, 0, 1, 1, 1, 0, 0, 0x80, 0x3F],
                path=((b"0", b"210 21 -100"), (b"1", b"230.5 22 -110.25")),
                influences=((b"0", b"Spy_3_7"), (b"1", b"Guard_-1_2")),
                body=timer_node(b"FullEvaluation", 3),
            ),
            "bad.xml": object_save(
                chunk=[0, 6, 0, 1, 1, 1, 0, 0, 0],
                pos=b"1 2",
                path=((b"0", b"nan 1 2"), (b"2", b"1e39 0 0")),
                influences=((b"7", b"Spy_3_7"), (b"-1", b"X"), (b"0", b"")),
                body=timer_node(b"Late", -5, b"os.exit"),
            ),
            "older.xml": object_save(
                pos=b"5 6 7",
                body=b'<boolean name="IsMove" value="true"/><float name="SpeedFactor" value="3"/>',
            ),
        },
        "strategic_save": {
            "whole.xml": strategic_save(strategic_module(camera=b"0 -1 0")),
            "bad_values.xml": strategic_save(strategic_module(flags=b"300", date=b"1914 8", camera=b"nan 0 0")),
            "no_module.xml": b'<?xml version="1.0" ?><root><object name="TorvaneSave"/></root>',
            "quests_events_messages.xml": strategic_save(strategic_module() + quests_events_messages()),
        },
        "phisics_pairs": phisics_seeds(),
        "phisics_world": phisics_world_seeds(),
        "net_data_chunk": {
            "flags": bytes([0, 4, 0, 1, 0, 1, 0]),
            "empty": bytes([7, 0, 0]),
            "long": bytes([1, 16, 0]) + bytes(range(16)),
        },
    }


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    out, repository = argv[1], argv[2]
    for target, files in seeds(repository).items():
        folder = os.path.join(out, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
