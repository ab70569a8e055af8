"""Europe in July 1914 as the map generator draws it: which state every
present-day country's land belonged to, the hand-drawn lines where the
borders of 1914 differ from today's, and the straits kept open for ships.
Points are (longitude, latitude) in degrees."""

# Present-day countries (Natural Earth names) -> state of July 1914; a
# missing name or None leaves the land without a state and so without a zone.
COUNTRY_STATE = {
    "United Kingdom": "Britain", "Ireland": "Britain", "Isle of Man": "Britain", "Guernsey": "Britain",
    "Jersey": "Britain", "Malta": "Britain", "Cyprus": "Britain", "N. Cyprus": "Britain",
    "Cyprus U.N. Buffer Zone": "Britain", "Dhekelia": "Britain", "Akrotiri": "Britain",
    "France": "France", "Monaco": "France", "Algeria": "France", "Tunisia": "France", "Morocco": "France",
    "Germany": "Germany",
    "Russia": "Russia", "Finland": "Russia", "Åland": "Russia", "Estonia": "Russia", "Latvia": "Russia",
    "Lithuania": "Russia", "Belarus": "Russia", "Ukraine": "Russia", "Moldova": "Russia", "Georgia": "Russia",
    "Armenia": "Russia", "Azerbaijan": "Russia", "Kazakhstan": "Russia", "Turkmenistan": "Russia",
    "Uzbekistan": "Russia", "Poland": "Germany",
    "Austria": "AustriaHungary", "Hungary": "AustriaHungary", "Czechia": "AustriaHungary",
    "Slovakia": "AustriaHungary", "Slovenia": "AustriaHungary", "Croatia": "AustriaHungary",
    "Bosnia and Herz.": "AustriaHungary", "Liechtenstein": "AustriaHungary", "Romania": "AustriaHungary",
    "Italy": "Italy", "San Marino": "Italy", "Vatican": "Italy", "Libya": "Italy",
    "Turkey": "Ottoman", "Syria": "Ottoman", "Iraq": "Ottoman", "Lebanon": "Ottoman", "Israel": "Ottoman",
    "Palestine": "Ottoman", "Jordan": "Ottoman", "Saudi Arabia": "Ottoman",
    "Serbia": "Serbia", "Kosovo": "Serbia", "Macedonia": "Serbia", "North Macedonia": "Serbia",
    "Montenegro": "Montenegro", "Albania": "Albania",
    "Greece": "Greece", "Bulgaria": "Bulgaria",
    "Belgium": "Belgium", "Netherlands": "Netherlands", "Luxembourg": "Luxembourg",
    "Switzerland": "Switzerland", "Denmark": "Denmark", "Norway": "Norway", "Sweden": "Sweden",
    "Gibraltar": "Britain", "Spain": "Spain", "Andorra": "Spain", "Portugal": "Portugal",
}

# Where 1914 differs from today: (state of 1914, present-day countries the
# line applies to, outline). Later entries win over earlier ones.
BORDER_LINES = [
    # Romania's old kingdom (Wallachia, Moldavia); the rest of today's Romania was Hungarian or Austrian.
    ("Romania", ("Romania",), [(22.30, 44.50), (22.55, 44.70), (22.70, 45.05), (23.10, 45.25), (23.60, 45.40),
                               (24.30, 45.50), (24.80, 45.60), (25.30, 45.45), (25.60, 45.45), (26.05, 45.50),
                               (26.35, 45.70), (26.50, 45.95), (26.40, 46.20), (26.20, 46.45), (26.00, 46.80),
                               (25.85, 47.10), (25.95, 47.35), (26.25, 47.45), (26.55, 47.85), (26.75, 48.10),
                               (27.00, 48.40), (30.50, 48.40), (30.50, 43.50), (22.30, 43.50)]),
    # Southern Dobruja, Romanian since 1913.
    ("Romania", ("Bulgaria",), [(26.40, 44.15), (26.62, 44.03), (27.00, 43.85), (27.60, 43.60), (28.00, 43.38),
                                (28.80, 43.38), (28.80, 44.40), (26.40, 44.40)]),
    # Alsace-Lorraine, German since 1871.
    ("Germany", ("France",), [(5.90, 49.60), (5.95, 49.20), (6.02, 48.97), (6.45, 48.80), (6.81, 48.62),
                              (7.10, 48.50), (7.10, 48.33), (7.02, 48.06), (6.84, 47.82), (7.00, 47.62),
                              (7.05, 47.45), (9.00, 47.40), (9.00, 49.70)]),
    # Congress Poland, Russian; the west and north of today's Poland were German.
    # From the corner of the three empires at Myslowice up the Brynica past Sosnowiec; in the south
    # it reaches under Galicia's line, which is drawn after it, so that no land lies between them.
    ("Russia", ("Poland",), [(19.19, 50.24), (19.12, 50.25), (19.08, 50.28), (19.06, 50.33), (19.00, 50.42),
                             (19.05, 50.50), (18.85, 50.90), (18.55, 51.25), (18.20, 51.50),
                             (17.95, 51.75), (17.85, 52.05), (17.95, 52.35), (18.30, 52.55), (18.75, 52.85),
                             (19.30, 53.05), (19.70, 53.17), (20.20, 53.16), (20.50, 53.22), (21.60, 53.30),
                             (22.10, 53.50), (22.60, 53.90), (22.80, 54.40), (25.00, 54.50), (25.00, 49.00),
                             (19.40, 49.00)]),
    # Galicia, Bukovina and Carpathian Ruthenia, Austro-Hungarian.
    ("AustriaHungary", ("Poland", "Ukraine"),
     [(18.30, 49.80), (18.60, 49.88), (18.90, 49.92), (19.10, 50.00), (19.19, 50.24), (19.35, 50.24),
      (19.50, 50.22), (19.70, 50.20), (19.85, 50.17), (20.00, 50.12), (20.80, 50.27), (21.60, 50.52), (21.85, 50.68), (22.10, 50.48), (22.60, 50.38),
      (23.45, 50.38), (24.10, 50.45), (24.60, 50.30), (25.15, 50.10), (25.80, 49.95), (26.15, 49.50),
      (26.10, 49.00), (26.30, 48.60), (26.65, 48.30), (26.85, 48.25), (27.00, 48.00), (26.50, 47.50),
      (24.50, 47.50), (22.00, 48.00), (22.00, 49.00), (18.30, 49.30)]),
    # The Memel land and Koenigsberg's East Prussia, German.
    ("Germany", ("Lithuania",), [(20.90, 55.20), (21.30, 55.25), (22.00, 55.05), (22.20, 55.10), (21.70, 55.50),
                                 (21.40, 55.80), (21.10, 56.10), (20.90, 56.10)]),
    ("Germany", ("Russia",), [(19.30, 54.30), (22.90, 54.30), (22.90, 55.30), (19.30, 55.30)]),
    # North Schleswig, Prussian since 1864: south of the Kongeaa and of Ribe, Kolding and Funen
    # Danish, Als German, Aeroe Danish.
    ("Germany", ("Denmark",), [(8.00, 54.70), (8.00, 55.30), (8.62, 55.28), (8.70, 55.26), (8.85, 55.28),
                               (8.95, 55.37), (9.05, 55.42), (9.28, 55.44), (9.45, 55.47), (9.60, 55.47),
                               (9.64, 55.40), (9.76, 55.30), (9.78, 55.05), (10.05, 54.98), (10.05, 54.70)]),
    # Eupen, Malmedy and St. Vith, Prussian until 1920.
    ("Germany", ("Belgium",), [(5.98, 50.76), (6.30, 50.76), (6.45, 50.30), (6.20, 50.13), (6.10, 50.15),
                               (6.02, 50.25), (5.98, 50.36), (5.97, 50.50), (6.00, 50.60), (5.96, 50.68)]),
    # The Hlucin strip north of the Opava, Prussian Silesia until 1920.
    ("Germany", ("Czechia",), [(17.95, 49.97), (18.00, 49.91), (18.10, 49.89), (18.20, 49.86), (18.27, 49.85),
                               (18.33, 49.92), (18.30, 50.05), (17.98, 50.05)]),
    # Venlo on the Maas, Dutch: the source's coarse outline of Limburg puts the border west of it.
    ("Netherlands", ("Germany",), [(6.12, 51.30), (6.12, 51.45), (6.24, 51.45), (6.24, 51.30)]),
    # Trentino, South Tyrol, Gorizia and Trieste, Austrian.
    # In Friuli the line of 1866: Pontebba and Cividale Italian, the Judrio, then Cormons, Cervignano
    # and Aquileia Austrian, to the sea west of Grado.
    ("AustriaHungary", ("Italy",), [(10.40, 46.60), (10.58, 46.25), (10.52, 46.00), (10.55, 45.80), (10.75, 45.86),
                                    (10.93, 45.68), (11.15, 45.75), (11.45, 45.90), (11.70, 45.96), (11.85, 46.10),
                                    (12.10, 46.30), (12.35, 46.45), (12.75, 46.62), (13.30, 46.53), (13.45, 46.40),
                                    (13.47, 46.28), (13.52, 46.15), (13.53, 46.05), (13.47, 45.96), (13.38, 45.89),
                                    (13.30, 45.84), (13.26, 45.70), (13.22, 45.65), (13.90, 45.30),
                                    (14.50, 46.00), (14.00, 47.20), (10.40, 47.20)]),
    # Syrmia, Backa and the Serbian Banat, Hungarian: Serbia ended at the Sava and the Danube.
    ("AustriaHungary", ("Serbia",), [(18.80, 44.70), (19.30, 44.80), (19.36, 44.91), (19.69, 44.78), (20.20, 44.68), (20.40, 44.83),
                                     (20.64, 44.80), (21.00, 44.70), (21.35, 44.79), (21.60, 44.75), (22.20, 44.55),
                                     (22.20, 46.50), (18.80, 46.50)]),
    # The Bay of Kotor and the coast to Spizza, Austrian.
    ("AustriaHungary", ("Montenegro",), [(18.40, 42.45), (18.55, 42.58), (18.78, 42.55), (18.85, 42.43),
                                         (18.95, 42.30), (19.06, 42.12), (19.00, 41.95), (18.40, 42.30)]),
    # Metohija (Pec, Djakovica), Montenegrin since 1913.
    ("Montenegro", ("Kosovo", "Serbia"), [(20.00, 42.30), (20.00, 42.95), (20.60, 42.95), (20.55, 42.55),
                                          (20.50, 42.30)]),
    # Western Thrace, Bulgarian from 1913, to the coast of the Evros delta.
    ("Bulgaria", ("Greece",), [(24.68, 40.86), (24.68, 41.60), (26.70, 41.80), (26.70, 40.60), (25.20, 40.80),
                               (24.90, 40.86)]),
    # West of the Maritsa from Didymoteicho to Karaagac opposite Edirne, Ottoman since 1913.
    ("Ottoman", ("Greece",), [(26.42, 41.28), (26.36, 41.45), (26.40, 41.62), (26.50, 41.75), (26.70, 41.75),
                              (26.70, 41.28)]),
    # Bulgaria's gains of 1913 from Serbia: Tsaribrod and Bosilegrad (Serbian from 1920) and Strumica.
    ("Bulgaria", ("Serbia",), [(22.68, 43.12), (22.70, 43.22), (23.00, 43.22), (23.00, 42.90), (22.70, 42.92),
                               (22.66, 43.00)]),
    ("Bulgaria", ("Serbia",), [(22.35, 42.42), (22.35, 42.60), (23.00, 42.62), (23.00, 42.35), (22.45, 42.35)]),
    ("Bulgaria", ("Macedonia", "North Macedonia"), [(22.45, 41.32), (22.45, 41.55), (22.75, 41.62), (23.00, 41.60),
                                                    (23.00, 41.30)]),
    # The Dodecanese, Italian since 1912.
    ("Italy", ("Greece",), [(26.25, 36.30), (26.40, 37.40), (26.80, 37.45), (27.40, 37.00), (28.40, 36.60),
                            (28.30, 35.30), (26.80, 35.25)]),
    # Kars, Ardahan and Artvin, Russian since 1878.
    ("Russia", ("Turkey",), [(41.55, 41.55), (41.60, 41.10), (41.85, 40.80), (41.90, 40.45), (42.30, 40.20),
                             (42.80, 40.05), (43.30, 39.90), (44.00, 39.70), (44.80, 39.60), (45.20, 41.60),
                             (45.20, 42.00), (41.70, 42.00)]),
    # The Spanish zone of Morocco.
    ("Spain", ("Morocco",), [(-6.50, 34.95), (-5.50, 34.95), (-4.50, 34.85), (-3.50, 34.80), (-2.80, 34.95),
                             (-2.35, 35.10), (-2.35, 36.20), (-6.50, 36.20)]),
    # Gibraltar, on Spain's land in the source data.
    ("Britain", ("Spain",), [(-5.40, 36.105), (-5.30, 36.105), (-5.30, 36.17), (-5.40, 36.17)]),
]

# States whose cities are spread over islands far from their mainland: land
# of a state that no city reaches over land goes to the state's nearest city
# within this distance; farther land (Iceland, the Faroes) has no zone.
ISLAND_REACH_KM = 700.0

# Straits narrower than a cell that ships must pass, carved into the sea.
STRAITS = {
    "Rion": [(21.68, 38.28), (21.77, 38.31), (21.86, 38.35), (22.00, 38.36)],
    "Bosporus": [(29.13, 41.24), (29.07, 41.14), (29.03, 41.06), (29.01, 41.00), (28.99, 40.96)],
    "Dardanelles": [(26.70, 40.48), (26.45, 40.25), (26.36, 40.10), (26.20, 40.02)],
    "Kerch": [(36.62, 45.45), (36.58, 45.30), (36.55, 45.10), (36.50, 44.95)],
    "Messina": [(15.65, 38.30), (15.62, 38.15), (15.58, 38.05)],
    "Oresund": [(12.62, 56.10), (12.70, 55.85), (12.80, 55.55), (12.85, 55.35)],
    "Gibraltar": [(-5.75, 35.95), (-5.60, 35.97), (-5.45, 35.98), (-5.30, 36.00)],
    "Dover": [(1.20, 50.95), (1.45, 51.00), (1.70, 51.10), (1.90, 51.20)],
}

# Straits that the land data closes, drawn as water like the canals.
DRAWN_STRAITS = ("Rion",)

# Ship canals open in 1914: open to ships along the cheapest way between
# their points, bridged for armies and zones (land on the grids), and drawn
# as water wide enough to show on the map.
CANALS = {
    "Kiel Canal": [(9.00, 53.90), (9.14, 53.90), (9.25, 54.00), (9.45, 54.17), (9.67, 54.30), (9.90, 54.34),
                   (10.15, 54.37), (10.20, 54.42)],
    "Corinth Canal": [(22.80, 38.00), (22.90, 37.97), (22.96, 37.945), (23.00, 37.915), (23.04, 37.89)],
}
CANAL_WIDTH_KM = 6.0

# Water of 1914 that present-day land covers: the Zuiderzee before its dam
# and polders, open to the Wadden Sea between North Holland and Friesland.
WATERS = {
    "Zuiderzee": [(4.90, 52.98), (4.99, 52.94), (5.04, 52.86), (5.10, 52.77), (5.29, 52.70), (5.06, 52.64),
                  (5.07, 52.51), (5.03, 52.44), (5.07, 52.35), (5.24, 52.31), (5.37, 52.26), (5.62, 52.36),
                  (5.83, 52.46), (5.87, 52.56), (5.95, 52.68), (5.96, 52.73), (5.85, 52.79), (5.71, 52.84),
                  (5.36, 52.88), (5.40, 52.94), (5.43, 52.98), (5.40, 53.05), (5.38, 53.10), (5.30, 53.16),
                  (5.00, 53.10)],
}

# Lakes of the lake data that were dammed after 1914: a point in each; the
# land under them is land of 1914, with its river.
RESERVOIRS = {
    "Rybinsk": (38.20, 58.55), "Gorky": (43.10, 57.10), "Cheboksary": (44.61, 56.07),
    "Kuybyshev": (48.65, 54.53), "Saratov": (48.20, 52.47), "Volgograd": (45.65, 50.19),
    "Tsimlyansk": (42.90, 48.10), "Dnieper (Kremenchuk to Kakhovka)": (35.17, 48.19), "Kyiv": (30.46, 50.90),
    "Mingachevir": (46.70, 40.93), "Tharthar": (43.26, 33.96), "Razzaza": (43.62, 32.75),
}
