#!/usr/bin/python3
"""Exits 0 when two files read as the same tree: KIND is json, xml or html.

json: python's json module, keeping member order and duplicate names.
xml: xml.dom.minidom, without whitespace-only text (unless xml:space="preserve").
html: the token stream of html.parser, with runs of whitespace in text taken
as one space and whitespace-only text left out, except inside pre, textarea,
script, style and title, where text must match exactly.
"""
import json
import re
import sys
import xml.dom.minidom
from html.parser import HTMLParser


def json_tree(text):
    return json.loads(text, object_pairs_hook=lambda pairs: ("object", pairs))


def xml_tree(text):
    document = xml.dom.minidom.parseString(text.encode("utf-8"))
    out = []

    def walk(node, preserve):
        for child in node.childNodes:
            if child.nodeType == child.TEXT_NODE:
                if child.data.strip() or preserve:
                    out.append(("text", child.data))
            elif child.nodeType == child.ELEMENT_NODE:
                attributes = sorted(child.attributes.items())
                out.append(("start", child.tagName, attributes))
                walk(child, preserve or child.getAttribute("xml:space") == "preserve")
                out.append(("end", child.tagName))
            elif child.nodeType == child.COMMENT_NODE:
                out.append(("comment", child.data))
            elif child.nodeType == child.PROCESSING_INSTRUCTION_NODE:
                out.append(("pi", child.target, child.data))
            elif child.nodeType == child.CDATA_SECTION_NODE:
                out.append(("cdata", child.data))

    walk(document, False)
    return out


class Tokens(HTMLParser):
    KEEP = {"pre", "textarea", "script", "style", "title", "listing", "xmp", "plaintext"}

    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.out = []
        self.keep = 0

    def text(self, data):
        kind = "raw" if self.keep else "data"
        if kind == "data":
            data = re.sub(r"[ \t\n\r\f]+", " ", data)
        if self.out and self.out[-1][0] == kind:
            merged = self.out[-1][1] + data
            self.out[-1] = (kind, re.sub(" +", " ", merged) if kind == "data" else merged)
        else:
            self.out.append((kind, data))

    def handle_starttag(self, tag, attrs):
        self.out.append(("start", tag, attrs))
        if tag in self.KEEP:
            self.keep += 1

    def handle_startendtag(self, tag, attrs):
        self.out.append(("startend", tag, attrs))

    def handle_endtag(self, tag):
        if tag in self.KEEP and self.keep:
            self.keep -= 1
        self.out.append(("end", tag))

    def handle_data(self, data):
        self.text(data)

    def handle_entityref(self, name):
        self.text("&%s;" % name)

    def handle_charref(self, name):
        self.text("&#%s;" % name)

    def handle_comment(self, data):
        self.out.append(("comment", data))

    def handle_decl(self, decl):
        self.out.append(("decl", decl))

    def handle_pi(self, data):
        self.out.append(("pi", data))

    def unknown_decl(self, data):
        self.out.append(("unknown", data))


BLOCK = set("""html head body title meta link base script style template address article aside blockquote
center details dialog dir div dl dd dt fieldset figcaption figure footer form frameset frame noframes h1 h2
h3 h4 h5 h6 header hgroup hr legend li main menu nav ol optgroup option p pre listing search section summary
table caption colgroup col thead tbody tfoot tr td th ul""".split())


def is_block(token):
    return token is not None and token[0] in ("start", "end", "startend") and token[1] in BLOCK


def html_tree(text):
    """Whitespace next to a block element's tag is not shown, so it is left out."""
    parser = Tokens()
    parser.feed(text)
    parser.close()
    out = parser.out
    tokens = []
    for i, token in enumerate(out):
        if token[0] == "data":
            data = token[1]
            if i == 0 or is_block(out[i - 1]):
                data = data.lstrip(" ")
            if i + 1 == len(out) or is_block(out[i + 1]):
                data = data.rstrip(" ")
            if not data:
                continue
            token = ("data", data)
        tokens.append(token)
    return tokens


def main():
    kind, before, after = sys.argv[1:4]
    read = {"json": json_tree, "xml": xml_tree, "html": html_tree}[kind]
    with open(before, encoding="utf-8") as f:
        a = read(f.read())
    with open(after, encoding="utf-8") as f:
        b = read(f.read())
    if a != b:
        for x, y in zip(a, b):
            if x != y:
                print("differs:", x, "|", y)
                break
        else:
            print("lengths differ:", len(a), len(b))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
