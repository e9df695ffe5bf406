#!/usr/bin/env python3
"""Writes a large file of real-looking bibliographic records in exchange format.

For benchmarks and cross-checks with other MARC software: the records vary as
a library's catalogue does (books, scores, maps, recordings, serials; short
brief records and long ones with full contents notes and many added
entries), with indicators, repeated subfields, local fields, linked 880
fields with CJK text and names with diacritics. Most records are UTF-8, some
of them with decomposed characters (combining marks after their base
letters, as many sources deliver them); a share are MARC-8, with the
combining marks before their base letters. The output is the same for the
same arguments.

With --catalogue the records are those of a catalogue the batch program
corrects, as the catalogue loader stores them: every 001 is the record's
number, every record UTF-8, and more of them carry linked 880 fields (titles
and subject headings in Hebrew and Cyrillic besides the CJK ones) and series
(490 with 830 or 800). --authorities FILE writes the catalogue's authority
records beside them: its subject headings (with see-from and see-also
references), a selection of its names and its series, 001 from 500001 on.

    make_marc_sample.py [--records N] [--seed S] [--catalogue] [--authorities FILE] OUT
"""

import argparse
import random
import re
import sys
import unicodedata

FT = "\x1e"  # field terminator
RT = "\x1d"  # record terminator
SF = "\x1f"  # subfield delimiter

SURNAMES = [
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Miller", "Davis", "Wilson",
    "Anderson", "Taylor", "Thomas", "Moore", "Martin", "Jackson", "Thompson", "White",
    "Dvořák", "Müller", "García Márquez", "Łukasiewicz", "Šťastný", "Ødegaard",
    "Lefèvre", "Björnsson", "Nguyễn", "Çelik", "Pérez", "Schröder", "Kovačević",
    "Sørensen", "Żeromski", "Gonçalves", "Ibáñez", "Häkkinen", "Dąbrowska", "Novák",
    "O'Connor", "McAllister", "Van der Berg", "De la Cruz", "Abdul-Rahman", "Tanaka",
]
FORENAMES = [
    "John", "Mary", "Robert", "Patricia", "Michael", "Linda", "William", "Elizabeth",
    "Antonín", "José", "François", "Zoë", "Søren", "Łucja", "Jiří", "Ángel", "Renée",
    "Björk", "Mónica", "Jürgen", "Ignacy", "Ana María", "Hélène", "Thi Minh", "Kenji",
]
TITLE_WORDS = [
    "history", "theory", "practice", "introduction", "studies", "essays", "letters",
    "poems", "stories", "music", "symphonies", "maps", "atlas", "journal", "review",
    "economics", "politics", "society", "culture", "language", "literature", "science",
    "mathematics", "engineering", "medicine", "philosophy", "religion", "art",
    "architecture", "photography", "cinema", "education", "law", "children", "family",
    "war", "peace", "revolution", "empire", "city", "river", "mountains", "sea",
    "garden", "kitchen", "memory", "identity", "migration", "climate", "energy",
    "café", "naïve", "résumé", "señor", "über", "façade", "smörgåsbord", "déjà vu",
]
SUBJECTS = [
    "Cats", "Dogs", "Music", "Symphonies", "World War, 1939-1945", "Economic history",
    "Women", "Children's literature", "Climatic changes", "Architecture, Modern",
    "Photography", "Cookery", "Education, Higher", "Law", "Philosophy, Modern",
    "Mathematics", "Physics", "Painting, Czech", "Poetry", "Emigration and immigration",
    "Railroads", "Rivers", "Folk music", "Theater", "Libraries", "Cataloging",
]
SUBDIVISIONS_X = ["History", "Study and teaching", "Social aspects", "Biography",
                  "Criticism and interpretation", "Political aspects", "Statistics"]
SUBDIVISIONS_V = ["Juvenile literature", "Bibliography", "Dictionaries", "Periodicals",
                  "Maps", "Scores", "Fiction", "Pictorial works"]
PLACES = ["United States", "France", "Czech Republic", "Poland", "Japan", "México",
          "Brazil", "Norway", "Vietnam", "Turkey", "Québec (Province)", "Île-de-France (France)"]
PERIODS = ["19th century", "20th century", "21st century", "1945-1989", "To 1500"]
PUBLISHERS = [
    ("New York", "Pellmoor Press"), ("London", "Harwick & Sons"), ("Praha", "Supraphon"),
    ("Paris", "Éditions du Seuil"), ("Kraków", "Wydawnictwo Literackie"),
    ("México", "Fondo de Cultura Económica"), ("Tōkyō", "Iwanami Shoten"),
    ("Oslo", "Gyldendal"), ("Chicago", "University of Chicago Press"),
    ("Berlin", "Suhrkamp"), ("Hà Nội", "Nhà xuất bản Văn học"), ("São Paulo", "Companhia das Letras"),
]
# Vernacular forms of a few subject headings and titles, for 880 partners.
HEBREW_SUBJECTS = {"Railroads": "רכבות", "Music": "מוזיקה", "Poetry": "שירה", "Libraries": "ספריות",
                   "Cats": "חתולים", "Law": "משפט"}
CYRILLIC_SUBJECTS = {"Railroads": "Железные дороги", "Music": "Музыка", "Poetry": "Поэзия",
                     "Libraries": "Библиотеки", "Cats": "Кошки", "Law": "Право"}
HEBREW_TITLES = ["תולדות הרכבות", "ספר השירים", "זיכרונות מירושלים", "מבוא למשפט"]
CYRILLIC_TITLES = ["История железных дорог", "Война и мир", "Стихотворения", "Введение в право"]
# The script codes of subfield $6: Hebrew is read right to left.
SCRIPTS = {"hebrew": ("(2/r", HEBREW_SUBJECTS, HEBREW_TITLES),
           "cyrillic": ("(N", CYRILLIC_SUBJECTS, CYRILLIC_TITLES)}
# See-from forms of the subject headings in the authority records.
SEE_FROM = {"Railroads": ["Railways", "Trains"], "Cats": ["Felis catus", "House cats"],
            "Music": ["Musical works"], "Libraries": ["Book collections"], "Law": ["Jurisprudence"]}
CJK_TITLES = ["日本の歴史", "東京物語", "中国文学史", "한국의 역사", "源氏物語の研究", "近代日本の思想"]
CJK_NAMES = ["山田太郎", "鈴木花子", "王小明", "김민수", "夏目漱石"]
LANGS = ["eng", "eng", "eng", "eng", "fre", "ger", "spa", "cze", "pol", "jpn", "nor", "vie", "por"]
PLACE_CODES = ["nyu", "enk", "xr ", "fr ", "pl ", "mx ", "ja ", "no ", "ilu", "gw ", "vm ", "bl "]

# Combining marks and special letters that MARC-8 carries, by code point.
MARC8_COMBINING = {
    0x0300: 0xE1, 0x0301: 0xE2, 0x0302: 0xE3, 0x0303: 0xE4, 0x0304: 0xE5,
    0x0306: 0xE6, 0x0307: 0xE7, 0x0308: 0xE8, 0x030C: 0xE9, 0x030A: 0xEA,
    0x0327: 0xF0, 0x0328: 0xF1, 0x0323: 0xF2,
}
MARC8_LETTERS = {"Ł": 0xA1, "Ø": 0xA2, "Đ": 0xA3, "ł": 0xB1, "ø": 0xB2, "đ": 0xB3, "©": 0xC3, "ß": 0xC7}
MARC8_TABLE = {cp: chr(b) for cp, b in MARC8_COMBINING.items()}
MARC8_TABLE.update({ord(ch): chr(b) for ch, b in MARC8_LETTERS.items()})
MARKS_AFTER_BASE = re.compile("(.)([" + "".join(chr(cp) for cp in MARC8_COMBINING) + "]+)", re.S)
NOT_MARC8 = re.compile("[^\x00-\x7f" + "".join(MARC8_TABLE.values()) + "]")


def to_marc8(text):
    """MARC-8 bytes of `text`: marks before their base letter, what MARC-8
    has no place for (CJK, other marks) dropped."""
    if text.isascii():
        return text.encode("ascii")
    nfd = unicodedata.normalize("NFD", text)
    nfd = MARKS_AFTER_BASE.sub(lambda m: m.group(2) + m.group(1), nfd)
    return NOT_MARC8.sub("", nfd.translate(MARC8_TABLE)).encode("latin-1")


class Maker:
    def __init__(self, seed, catalogue=False):
        self.r = random.Random(seed)
        self.catalogue = catalogue
        self.names = []   # names used, for the authority records (catalogue only)
        self.series = []  # series titles used

    def pick(self, seq):
        return self.r.choice(seq)

    def name(self):
        return f"{self.pick(SURNAMES)}, {self.pick(FORENAMES)}"

    def title(self, words):
        t = " ".join(self.pick(TITLE_WORDS) for _ in range(words))
        return t[0].upper() + t[1:]

    def dates(self):
        born = self.r.randint(1800, 1990)
        return f"{born}-" if self.r.random() < 0.5 else f"{born}-{born + self.r.randint(30, 95)}"

    def record(self, number):
        """(leader, [(tag, text)]) of one record; text holds indicators and subfields."""
        r = self.r
        kind = r.random()
        rtype, blvl = ("a", "m")
        if kind < 0.06:
            rtype = "c"  # score
        elif kind < 0.09:
            rtype = "e"  # map
        elif kind < 0.13:
            rtype = "j"  # sound recording
        elif kind < 0.18:
            blvl = "s"   # serial
        elif kind < 0.21:
            rtype, blvl = "g", "m"
        status = self.pick("nnnnccap")
        enc = self.pick("  1478IKM")
        desc = self.pick("aaiic ")
        lang = self.pick(LANGS)
        year = r.randint(1950, 2025)
        long_record = r.random() < 0.03
        brief = not long_record and r.random() < 0.15
        cjk = r.random() < 0.04

        f = []
        ctl = f"{number:09d}"
        f.append(("001", f"ocm{ctl}" if r.random() < 0.6 else f"{r.randint(10**6, 10**9)}"))
        if self.catalogue:
            f[-1] = ("001", str(number))
        f.append(("003", "OCoLC"))
        f.append(("005", f"{r.randint(2000, 2025)}{r.randint(1, 12):02d}{r.randint(1, 28):02d}"
                         f"{r.randint(0, 23):02d}{r.randint(0, 59):02d}{r.randint(0, 59):02d}.0"))
        if rtype in "eg" and r.random() < 0.5:
            f.append(("007", "ta" if rtype == "e" else "vd cvaizq"))
        entered = f"{year % 100:02d}{r.randint(1, 12):02d}{r.randint(1, 28):02d}"
        body = "".join(self.pick(" abcdfo0|") for _ in range(17))
        f.append(("008", f"{entered}s{year}    {self.pick(PLACE_CODES)}{body}{lang} {self.pick(' dc')}"))
        if r.random() < 0.5:
            f.append(("010", f"  {SF}a   {year}{r.randint(10000, 999999):06d} "))
        for _ in range(0 if brief else r.choice([0, 1, 1, 2, 3])):
            isbn = "978" + "".join(str(r.randint(0, 9)) for _ in range(10))
            q = self.pick(["", f"{SF}q(hardcover)", f"{SF}q(paperback)", f" :{SF}c$24.95"])
            f.append(("020", f"  {SF}a{isbn}{q}"))
        if blvl == "s":
            f.append(("022", f"0 {SF}a{r.randint(1000, 9999)}-{r.randint(100, 999)}X{SF}21"))
        if rtype == "j":
            f.append(("028", f"02{SF}a{self.pick('ABCDE')}{r.randint(100, 99999)}{SF}bSupraphon"))
        f.append(("035", f"  {SF}a(OCoLC){number}"))
        if r.random() < 0.1:
            f.append(("035", f"  {SF}a(OCoLC){number}"))  # a duplicate, as real files have
        if r.random() < 0.3:
            f.append(("035", f"  {SF}a(Sirsi) a{r.randint(1, 999999)}"))
        src = self.pick(["DLC", "DLC", "OCLCO", "NLC", "UKMGB", "CaQMBN"])
        forty = f"  {SF}a{src}{SF}beng{SF}c{src}"
        if desc == "i":
            forty = f"  {SF}a{src}{SF}beng{SF}erda{SF}c{src}"
        for _ in range(r.randint(0, 4)):
            forty += f"{SF}d{self.pick(['OCLCQ', 'OCLCF', 'UtOrBLW', 'DLC', 'YDX'])}"
        f.append(("040", forty))
        if lang != "eng" and r.random() < 0.5:
            f.append(("041", f"1 {SF}a{lang}{SF}heng"))
        if r.random() < 0.7:
            f.append(("050", f"{self.pick(' 0')}{self.pick('04')}{SF}a{self.pick('PQ')}{self.pick('RSTA')}"
                             f"{r.randint(1, 9999)}{SF}b.{self.pick('ABCDEFGHJKLM')}{r.randint(10, 99)} {year}"))
        if r.random() < 0.6:
            f.append(("082", f"0{self.pick('04')}{SF}a{r.randint(0, 999):03d}.{r.randint(0, 9999)}{SF}223"))
        link = 1
        main_name = self.name()
        has_main = r.random() < 0.75
        if has_main:
            if r.random() < 0.85:
                rel = self.pick(["", f",{SF}eauthor.", f",{SF}ecomposer.", f",{SF}eeditor."])
                f.append(("100", f"1 {SF}a{main_name},{SF}d{self.dates()}{rel}"))
            else:
                f.append(("110", f"2 {SF}a{self.pick(PUBLISHERS)[1]}.{SF}bDepartment of "
                                 f"{self.pick(TITLE_WORDS)}."))
        if cjk:
            f.append(("100" if not has_main else "700",
                      f"1 {SF}6880-0{link}{SF}a{self.pick(['Yamada, Tarō', 'Suzuki, Hanako', 'Natsume, Sōseki'])}"))
            link_name = link
            link += 1
        article = r.random() < 0.2
        nonfiling = 0
        title = self.title(r.randint(2, 9 if not long_record else 14))
        if article:
            art = self.pick(["The ", "A ", "An ", "Les ", "Die ", "El "])
            title = art + title[0].lower() + title[1:]
            nonfiling = len(art)
        sub = ""
        if r.random() < 0.6:
            sub = f" :{SF}b{self.title(r.randint(2, 8)).lower()}"
        resp = f" /{SF}c{main_name.split(', ')[1]} {main_name.split(', ')[0]}." if has_main and r.random() < 0.8 else "."
        six = ""
        if cjk:
            six = f"{SF}6880-0{link}"
            link_title = link
            link += 1
        title_ind = f"{1 if has_main else 0}{nonfiling}"
        f.append(("245", f"{title_ind}{six}{SF}a{title}{sub}{resp}"))
        if r.random() < 0.2:
            f.append(("246", f"3{self.pick('0138')}{SF}a{self.title(r.randint(2, 5))}"))
        if r.random() < 0.25:
            f.append(("250", f"  {SF}a{self.pick(['First edition.', '2nd ed.', 'Revised edition.', 'Wydanie 1.'])}"))
        if rtype == "e":
            f.append(("255", f"  {SF}aScale 1:{r.randint(10, 500)},000."))
        place, pub = self.pick(PUBLISHERS)
        if desc == "i":
            f.append(("264", f" 1{SF}a{place} :{SF}b{pub},{SF}c[{year}]"))
            if r.random() < 0.3:
                f.append(("264", f" 4{SF}c©{year}"))
        else:
            f.append(("260", f"  {SF}a{place} :{SF}b{pub},{SF}c{year}."))
        pages = r.randint(24, 1200)
        ext = {"a": f"{self.pick(['xii', 'xiv', 'x', 'viii'])}, {pages} pages",
               "c": f"1 score ({pages} pages)", "e": "1 map", "j": "1 audio disc (72 min.)",
               "g": "1 videodisc (120 min.)"}[rtype]
        if blvl == "s":
            ext = "volumes :"
        f.append(("300", f"  {SF}a{ext} :{SF}b{self.pick(['illustrations', 'color illustrations', 'maps', 'music'])} ;"
                         f"{SF}c{r.randint(18, 32)} cm"))
        if desc == "i":
            for tag, term, code, source in (("336", "text", "txt", "content"), ("337", "unmediated", "n", "media"),
                                            ("338", "volume", "nc", "carrier")):
                f.append((tag, f"  {SF}a{term}{SF}b{code}{SF}2rda{source}"))
        if blvl == "s":
            f.append(("310", f"  {SF}a{self.pick(['Quarterly', 'Monthly', 'Annual'])}"))
            f.append(("362", f"1 {SF}aBegan with vol. 1, no. 1 ({year})."))
        series = None
        if r.random() < 0.25:
            series = f"{self.title(r.randint(2, 4))} series"
            f.append(("490", f"1 {SF}a{series} ;{SF}vv. {r.randint(1, 300)}"))
        for _ in range(0 if brief else r.randint(0, 3)):
            f.append(("500", f"  {SF}a{self.title(r.randint(4, 30))}."))
        if not brief and r.random() < 0.5:
            f.append(("504", f"  {SF}aIncludes bibliographical references (pages {pages - 20}-{pages - 2}) and index."))
        if long_record:
            # A full contents note, cut into several fields as catalogues do.
            for _ in range(r.randint(2, 5)):
                items = [f"{SF}t{self.title(r.randint(2, 8))} /{SF}r{self.name()}" for _ in range(r.randint(15, 40))]
                f.append(("505", "00" + " --".join(items) + "."))
        elif not brief and r.random() < 0.3:
            f.append(("505", "0 " + SF + "a" + " -- ".join(self.title(r.randint(2, 6)) for _ in range(r.randint(3, 15))) + "."))
        if not brief and r.random() < (0.9 if long_record else 0.3):
            summary = " ".join(self.title(r.randint(5, 15)) + "." for _ in range(r.randint(2, 40 if long_record else 8)))
            f.append(("520", f"  {SF}a{summary}"))
        if lang != "eng" and r.random() < 0.4:
            f.append(("546", f"  {SF}aText in {self.pick(['French', 'German', 'Spanish', 'Czech', 'Polish'])}."))
        if rtype in "aj" and r.random() < 0.1:
            f.append(("502", f"  {SF}aThesis (Ph. D.)--University of {self.pick(PLACES)}, {year}."))
        for _ in range(r.randint(0, 2 if brief else 3)):
            f.append(("600", f"10{SF}a{self.name()},{SF}d{self.dates()}{SF}xCriticism and interpretation."))
        for _ in range(r.randint(0 if brief else 1, 5 if not long_record else 15)):
            heading = f" 0{SF}a{self.pick(SUBJECTS)}"
            for _ in range(r.randint(0, 3)):
                code = self.pick("xzyv")
                value = {"x": SUBDIVISIONS_X, "z": PLACES, "y": PERIODS, "v": SUBDIVISIONS_V}[code]
                heading += f"{SF}{code}{self.pick(value)}"
            f.append(("650", heading + "."))
        if r.random() < 0.3:
            f.append(("651", f" 0{SF}a{self.pick(PLACES)}{SF}xHistory{SF}y{self.pick(PERIODS)}."))
        if desc == "i" and r.random() < 0.4:
            f.append(("655", f" 7{SF}a{self.pick(['Fiction', 'Biographies', 'Essays', 'Maps'])}.{SF}2lcgft"))
        for _ in range(r.randint(0, 2 if not long_record else r.randint(20, 80))):
            f.append(("700", f"1 {SF}a{self.name()},{SF}d{self.dates()}{self.pick(['', f',{SF}eeditor.', f',{SF}etranslator.'])}"))
        if r.random() < 0.15:
            f.append(("710", f"2 {SF}a{self.pick(PUBLISHERS)[1]}."))
        if r.random() < 0.1:
            f.append(("776", f"08{SF}iOnline version:{SF}t{title}{SF}w(OCoLC){number + 1}"))
        if series:
            f.append(("830", f" 0{SF}a{series} ;{SF}vv. {r.randint(1, 300)}."))
        if r.random() < 0.2:
            f.append(("856", f"4{self.pick('01')}{SF}uhttps://catalogue.example.org/item/{number}{SF}zFull text"))
        if cjk:
            f.append(("880", f"1 {SF}6{'100' if not has_main else '700'}-0{link_name}/$1{SF}a{self.pick(CJK_NAMES)}"))
            # A partner has the indicators of the field it stands for.
            f.append(("880", f"{title_ind}{SF}6245-0{link_title}/$1{SF}a{self.pick(CJK_TITLES)} /"
                             f"{SF}c{self.pick(CJK_NAMES)}."))
        elif self.catalogue:
            self.catalogue_extras(f, link, main_name if has_main else None)
        if r.random() < 0.5:
            f.append(("949", f"  {SF}a{self.pick('PQRST')}{r.randint(1, 9999)} .{self.pick('ABC')}{r.randint(1, 99)}"
                             f"{SF}i3{r.randint(10**12, 10**13 - 1)}{SF}lSTACKS{SF}mMAIN"))
        if r.random() < 0.02 and len(f) > 6:
            # A field out of its place, as some sources write them.
            moved = f.pop(r.randint(6, len(f) - 1))
            f.insert(r.randint(5, len(f)), moved)
        leader_tail = f"{status}{rtype}{blvl} "
        return leader_tail, enc, desc, f

    def catalogue_extras(self, f, link, main_name):
        """Series and 880 partners a catalogue's records have, added to `f`."""
        r = self.r
        for tag, text in f:
            if tag == "830":
                self.series.append(text[2:].split(f"{SF}v")[0].split(f"{SF}a", 1)[-1].rstrip(" ;."))
            if tag in ("100", "700"):
                self.names.append(text[2:].split(SF)[1][1:].rstrip(","))
        if main_name and r.random() < 0.05:
            title = f"{self.title(r.randint(1, 3))} works"
            number = r.randint(1, 40)
            f.append(("490", f"1 {SF}a{title} ;{SF}vv. {number}"))
            f.append(("800", f"1 {SF}a{main_name}.{SF}t{title} ;{SF}vv. {number}."))
        if r.random() < 0.12:
            code, subjects, titles = SCRIPTS[self.pick(["hebrew", "cyrillic"])]
            at = next(i for i, (tag, _) in enumerate(f) if tag == "245")
            tag, text = f[at]
            f[at] = (tag, f"{text[:2]}{SF}6880-0{link}{text[2:]}")
            f.append(("880", f"{text[:2]}{SF}6245-0{link}/{code}{SF}a{self.pick(titles)}."))
            link += 1
            for i, (tag, text) in enumerate(f):
                if tag != "650":
                    continue
                term = text.split(SF)[1][1:].rstrip(".")
                if term in subjects:
                    f[i] = (tag, f"{text[:2]}{SF}6880-0{link}{text[2:]}")
                    f.append(("880", f"{text[:2]}{SF}6650-0{link}/{code}{SF}a{subjects[term]}."))
                    break

    def authorities(self):
        """Exchange forms of the authority records of the headings used."""
        records = []
        number = 500000
        eight = "860211i| anannbabn          |a ana     c"

        def add(tag, heading, references):
            nonlocal number
            number += 1
            fields = [("001", str(number)), ("008", eight), ("040", f"  {SF}aDLC{SF}beng{SF}cDLC")]
            fields.append((tag, heading))
            fields.extend(references)
            records.append(exchange_record(number, "nz  ", "n", " ", fields,
                                           lambda s: unicodedata.normalize("NFC", s).encode("utf-8")))

        for term in SUBJECTS + ["Railways"]:
            refs = [("450", f"  {SF}a{v}") for v in SEE_FROM.get(term, []) if v != "Railways"]
            if term == "Railways":
                refs = [("450", f"  {SF}aRailroads")]
            refs.append(("550", f"  {SF}wg{SF}a{self.pick(['Transportation', 'Animals', 'Arts', 'Social sciences'])}"))
            add("150", f"  {SF}a{term}", refs)
        for name in sorted(set(self.names))[:300]:
            add("100", f"1 {SF}a{name}", [])
        for series in sorted(set(self.series))[:100]:
            add("130", f" 0{SF}a{series}", [])
        return records

    def encode(self, number):
        leader_tail, enc, desc, fields = self.record(number)
        r = self.r
        scheme = r.random()
        marc8 = scheme < 0.15 and not self.catalogue
        decomposed = not marc8 and scheme < 0.45
        if marc8:
            # The CJK partners are left out, and so are the links to them.
            fields = [(t, re.sub(f"{SF}6880-[0-9]+", "", x)) for t, x in fields if t != "880"]
            conv = to_marc8
        elif decomposed:
            conv = lambda s: unicodedata.normalize("NFD", s).encode("utf-8")
        else:
            conv = lambda s: unicodedata.normalize("NFC", s).encode("utf-8")
        return exchange_record(number, leader_tail, enc, desc, fields, conv, marc8)


def exchange_record(number, leader_tail, enc, desc, fields, conv, marc8=False):
    """The exchange form of a record: its fields' texts through `conv`, a
    field too long for its directory entry left out."""
    directory = bytearray()
    data = bytearray()
    for tag, text in fields:
        body = conv(text) + b"\x1e"
        if len(body) > 9999:
            continue
        directory += f"{tag}{len(body):04d}{len(data):05d}".encode()
        data += body
    directory += b"\x1e"
    base = 24 + len(directory)
    total = base + len(data) + 1
    if total > 99999:
        raise ValueError(f"record {number} too long: {total}")
    leader = f"{total:05d}{leader_tail}{' ' if marc8 else 'a'}22{base:05d}{enc}{desc} 4500"
    return leader.encode() + bytes(directory) + bytes(data) + b"\x1d"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", help="file to write")
    parser.add_argument("--records", type=int, default=60000, help="number of records (60000)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the pseudo-random choices (1)")
    parser.add_argument("--catalogue", action="store_true", help="records as a catalogue to correct holds them")
    parser.add_argument("--authorities", help="also write the catalogue's authority records to this file")
    args = parser.parse_args()
    maker = Maker(args.seed, catalogue=args.catalogue or args.authorities is not None)
    total = 0
    with open(args.out, "wb") as out:
        for n in range(1, args.records + 1):
            record = maker.encode(n)
            total += len(record)
            out.write(record)
    print(f"{args.records} records, {total} bytes, in {args.out}", file=sys.stderr)
    if args.authorities:
        records = maker.authorities()
        with open(args.authorities, "wb") as out:
            for record in records:
                out.write(record)
        print(f"{len(records)} authority records in {args.authorities}", file=sys.stderr)


if __name__ == "__main__":
    main()
