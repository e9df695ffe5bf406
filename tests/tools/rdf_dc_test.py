#!/usr/bin/python3
"""Dublin Core in RDF as an RDF parser reads it.

Reads the golden document of the fixture book and the documents marc_xml
writes (--form 2, records held in their own set) for a sample file with
rdflib, and checks that each record is one resource, a blank node, whose
statements are the dc: elements of the document: a plain element as a
literal, a subject with a scheme as a node holding the scheme
(dcq:subjectQualifier) and the text (rdf:value).

    rdf_dc_test.py --marc-xml TOOL --golden FILE --sample FILE
"""

import argparse
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import rdflib
from rdflib import BNode, Literal, Namespace
from rdflib.namespace import RDF

DC = Namespace("http://purl.org/dc/elements/1.1/")
DCQ = Namespace("http://purl.org/dc/qualifiers/1.0/")
RDF_NS = str(RDF)
FAILURES = []


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, file=sys.stderr)


def written(document):
    """The (element, content) pairs the document writes for its record, read
    as plain XML: a subject's content is its (scheme, text)."""
    root = ElementTree.fromstring(document)
    descriptions = root.findall("{%s}Description" % RDF_NS)
    if len(descriptions) != 1 or len(root) != 1:
        return None
    pairs = set()
    for element in descriptions[0]:
        node = element.find("{%s}Description" % RDF_NS)
        if node is None:
            pairs.add((element.tag, element.text or ""))
        else:
            scheme = node.findtext("{%s}subjectQualifier" % DCQ, "")
            value = node.findtext("{%s}value" % RDF_NS)
            pairs.add((element.tag, (scheme, value)))
    return pairs


def read(document):
    """The same pairs as rdflib reads them, with the record's resource."""
    graph = rdflib.Graph()
    graph.parse(data=document, format="xml")
    records = {s for s, p, _ in graph if str(p).startswith(str(DC))}
    if len(records) != 1:
        return None, records
    record = next(iter(records))
    pairs = set()
    for p, o in graph.predicate_objects(record):
        tag = "{%s}%s" % (DC, str(p)[len(str(DC)):])
        if isinstance(o, Literal):
            pairs.add((tag, str(o)))
        else:
            scheme = graph.value(o, DCQ.subjectQualifier)
            value = graph.value(o, RDF.value)
            pairs.add((tag, (str(scheme or ""), None if value is None else str(value))))
    return pairs, records


def check(where, document):
    try:
        pairs, records = read(document)
    except Exception as e:  # the parser's own errors, of every kind
        fail("%s: rdflib refuses it: %s" % (where, e))
        return
    if pairs is None:
        fail("%s: %d resources hold dc: statements, one expected" % (where, len(records)))
        return
    if not all(isinstance(r, BNode) for r in records):
        fail("%s: the record is not a blank node" % where)
    expected = written(document)
    if expected is None:
        fail("%s: not one rdf:Description in rdf:RDF" % where)
    elif pairs != expected:
        fail("%s: the statements %r differ from the elements %r" %
             (where, sorted(map(str, pairs ^ expected))[:4], len(expected)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--marc-xml", required=True)
    parser.add_argument("--golden", required=True)
    parser.add_argument("--sample", required=True)
    args = parser.parse_args()

    golden = open(args.golden, "rb").read()
    check("the golden document", golden)
    try:
        pairs, _ = read(golden)
    except Exception:  # said by check
        pairs = None
    subject = ("{%s}subject" % DC, ("topical", "Cats -- Behavior -- France"))
    if pairs is None or subject not in pairs or ("{%s}title" % DC, "Cover title: Harbour") not in pairs:
        fail("the golden document lacks its subject or its second title")

    result = subprocess.run([args.marc_xml, "--form", "2", "--own-set", args.sample], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=300)
    documents = [d for d in re.split(rb"(?=<\?xml )", result.stdout) if d]
    if not documents:
        fail("marc_xml wrote no document: %r" % result.stderr[-500:])
    for n, document in enumerate(documents, 1):
        check("document %d of the sample" % n, document)
        if len(FAILURES) > 10:
            break
    print("%d documents: %d failures" % (len(documents) + 1, len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
