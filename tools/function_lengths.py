#!/usr/bin/env python3
"""Lists the longest function bodies of the C++ sources.

Usage: tools/function_lengths.py [-n COUNT] [FOLDER ...]

A function is a brace block opened at the outermost level of a file (or of a
namespace) by a line whose text before the brace holds a parameter list. Its
length is the number of lines from the line of its name to its closing brace.
Lambdas and local classes count toward the function that holds them. Folders
default to the source folders of the tree (tests, benches, fuzz targets,
third-party code and build folders left out).
"""
import argparse
import os
import re
import sys

SKIP = {"build", "build-asan", "tests", "bench", "fuzz", "third_party", "archive", ".git"}


def strip(text):
    """The text with comments, strings and character literals blanked."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = ")" + m.group(1) + '"' if m else '"'
            j = text.find(end, i + 2)
            j = n if j < 0 else j + len(end)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = strip(f.read()).split("\n")
    results = []
    depth = 0  # braces open, namespaces not counted
    start = None
    header = []
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if stripped.startswith("#"):
            continue
        for k, c in enumerate(line):
            if c == "{":
                before = " ".join(header + [line[:k]]).strip()
                if depth == 0 and re.search(r"\bnamespace\b[^;()]*$", before):
                    header = []
                    continue
                if depth == 0 and start is None:
                    is_function = "(" in before and not re.search(r"(^|[^=!<>])=[^=]|\b(struct|class|enum|union)\b", before)
                    if is_function:
                        name = re.findall(r"([~\w:]+(?:operator\S*)?)\s*\(", before)
                        head_lines = len(header)
                        start = (number - head_lines, name[0] if name else "?")
                depth += 1
            elif c == "}":
                if depth == 0:  # end of a namespace
                    header = []
                    continue
                depth -= 1
                if depth == 0 and start is not None:
                    results.append((number - start[0] + 1, path, start[0], start[1]))
                    start = None
                header = []
            elif c == ";" and depth == 0:
                header = []
        if depth == 0 and start is None:
            if stripped and not stripped.endswith(";") and not stripped.endswith("}"):
                header.append(line)
                header = header[-6:]
            elif stripped.endswith(";") or stripped.endswith("}") or not stripped:
                header = []
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-n", type=int, default=10)
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = args.folders or sorted(
        d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)) and d not in SKIP and not d.startswith(".")
    )
    found = []
    for folder in folders:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d not in SKIP]
            for name in files:
                if name.endswith((".cpp", ".h", ".cc", ".hpp")):
                    found += functions(os.path.join(base, name))
    found.sort(key=lambda r: -r[0])
    for length, path, line, name in found[: args.n]:
        print(f"{length:5d}  {os.path.relpath(path, root)}:{line}  {name}")


if __name__ == "__main__":
    sys.exit(main())
