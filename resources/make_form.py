#!/usr/bin/env python3
"""Turns a readable window definition (form1.txt) into the binary component stream.

Usage: make_form.py SOURCE OUTPUT

The stream is "TPF0" and one component record: class name, name, properties ended by a zero
byte, child records ended by a zero byte. Names are short strings (length byte, bytes). Each
value is a tag byte and its data, little-endian: integers in the smallest of int8/int16/int32,
text as a short string (tag 0x06) or, past 255 bytes, a long string (tag 0x0C), identifiers
(tag 0x07), False (0x08) and True (0x09).
"""
import re
import struct
import sys

TOKEN = re.compile(r'(#[^\n]*)|"([^"\n]*)"|([A-Za-z_][A-Za-z0-9_]*)|(-?\d+)|([{}:=])')


class SourceError(Exception):
    pass


def tokens(text):
    """The source as a list of (kind, value) pairs; text has no escapes and no double quote."""
    result, pos = [], 0
    while True:
        while pos < len(text) and text[pos].isspace():
            pos += 1
        if pos >= len(text):
            return result
        match = TOKEN.match(text, pos)
        if not match:
            line = text.count("\n", 0, pos) + 1
            raise SourceError(f"line {line}: cannot read {text[pos:pos + 20]!r}")
        pos = match.end()
        comment, string, ident, number, punct = match.groups()
        if comment is not None:
            continue
        if string is not None:
            result.append(("string", string))
        elif ident is not None:
            result.append(("ident", ident))
        elif number is not None:
            result.append(("int", int(number)))
        else:
            result.append(("punct", punct))


def short_string(text):
    data = text.encode("utf-8")
    if len(data) > 255:
        raise SourceError(f"name too long: {text!r}")
    return bytes([len(data)]) + data


def value_bytes(kind, value):
    if kind == "int":
        for tag, fmt, low, high in ((2, "<b", -128, 127), (3, "<h", -32768, 32767),
                                    (4, "<i", -2**31, 2**31 - 1)):
            if low <= value <= high:
                return bytes([tag]) + struct.pack(fmt, value)
        raise SourceError(f"integer out of range: {value}")
    if kind == "string":
        data = value.encode("utf-8")
        if len(data) <= 255:
            return b"\x06" + bytes([len(data)]) + data
        return b"\x0c" + struct.pack("<I", len(data)) + data
    if kind != "ident":
        raise SourceError(f"expected a value, got {value!r}")
    if value in ("True", "False"):
        return b"\x09" if value == "True" else b"\x08"
    return b"\x07" + short_string(value)


class Parser:
    def __init__(self, token_list):
        self.tokens, self.pos = token_list, 0

    def next(self, kind=None, value=None):
        if self.pos >= len(self.tokens):
            raise SourceError("ends too early")
        token = self.tokens[self.pos]
        self.pos += 1
        if (kind and token[0] != kind) or (value and token[1] != value):
            raise SourceError(f"expected {value or kind}, got {token[1]!r}")
        return token

    def component(self):
        _, name = self.next("ident")
        self.next("punct", ":")
        _, class_name = self.next("ident")
        self.next("punct", "{")
        properties, children = b"", b""
        while self.tokens[self.pos:self.pos + 1] != [("punct", "}")]:
            _, word = self.next("ident")
            if self.tokens[self.pos:self.pos + 1] == [("punct", "=")]:
                self.next()
                properties += short_string(word) + value_bytes(*self.next())
            else:
                self.pos -= 1
                children += self.component()
        self.next("punct", "}")
        return (short_string(class_name) + short_string(name) + properties + b"\0" +
                children + b"\0")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        with open(sys.argv[1], encoding="utf-8") as source:
            parser = Parser(tokens(source.read()))
        data = b"TPF0" + parser.component()
        if parser.pos != len(parser.tokens):
            raise SourceError(f"unexpected {parser.tokens[parser.pos][1]!r} after the window")
    except SourceError as error:
        sys.exit(f"{sys.argv[1]}: {error}")
    with open(sys.argv[2], "wb") as output:
        output.write(data)


if __name__ == "__main__":
    main()
