#!/usr/bin/python3
"""Reads a saved project without the program's code and prints what it holds.

Usage: read_project.py FILE
Prints one JSON object: "encoding", "keys" (the keys of "Last session" in file
order), "values" (raw values), "texts" (Base64 editor values decoded),
"templates" (the templates object) and "problems" (format faults found).
"""
import base64
import binascii
import json
import re
import sys

EDITOR_KEYS = {"net headers", "net body", "websock send-request", "tcp send-request", "udp send-request",
               "tcp client send-request", "udp client send-request"}
BASE64 = re.compile(r"^[A-Za-z0-9+/]*={0,2}$")


def compact(text):
    """True when no white space stands outside strings."""
    in_string = False
    escaped = False
    for c in text:
        if in_string:
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c in " \t\r\n":
            return False
    return True


def main():
    data = open(sys.argv[1], "rb").read()
    if data.startswith(b"\xef\xbb\xbf"):
        encoding, text = "utf-8-sig", data[3:].decode("utf-8")
    else:
        encoding, text = "cp1252", data.decode("cp1252")
    problems = []
    if "\r\n" not in text or re.search(r"(?<!\r)\n", text):
        problems.append("lines do not end in CR LF")
    keys, values = [], {}
    section = None
    for line in text.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            continue
        if section != "Last session" or "=" not in line:
            continue
        key, value = line.split("=", 1)
        keys.append(key)
        values[key] = value
    texts = {}
    templates = None
    for key, value in values.items():
        lower = key.lower()
        if lower in EDITOR_KEYS or lower == "templates":
            if not BASE64.match(value) or len(value) % 4:
                problems.append("not standard Base64: " + key)
                continue
            try:
                decoded = base64.b64decode(value, validate=True).decode("utf-8")
            except (binascii.Error, UnicodeDecodeError) as error:
                problems.append("%s: %s" % (key, error))
                continue
            if lower == "templates":
                if not compact(decoded):
                    problems.append("templates JSON not compact")
                templates = json.loads(decoded)
            else:
                if re.search(r"(?<!\r)\n|\r(?!\n)", decoded):
                    problems.append("line breaks not CR LF: " + key)
                texts[key] = decoded
    json.dump({"encoding": encoding, "keys": keys, "values": values, "texts": texts, "templates": templates,
               "problems": problems}, sys.stdout, ensure_ascii=True)


main()
