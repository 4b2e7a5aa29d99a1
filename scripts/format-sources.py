#!/usr/bin/env python3
"""Formats C++ files as .clang-format describes, keeping their aligned tables.

    scripts/format-sources.py FILE...

clang-format 14 flattens what the code lines up by hand: columns of one-line accessors, rows of
test cases, coefficient sets, switch tables, trailing comments set off into a column. This
script runs clang-format on each file and, wherever clang-format would only move the white
space of such a table, fences the table with `// clang-format off` / `// clang-format on`
instead of taking clang-format's layout. Everything else is taken as clang-format writes it.

It is a helper for bringing code in line (after a merge, say), not a judge: read the diff it
leaves. scripts/check-format.sh is the check.
"""

import re
import shutil
import subprocess
import sys


def find_formatter():
    for candidate in ("clang-format-14", "clang-format"):
        path = shutil.which(candidate)
        if path and "version 14." in subprocess.run([path, "--version"], capture_output=True, text=True).stdout:
            return path
    sys.exit("format-sources: clang-format 14 was not found (Debian package clang-format).")


FORMATTER = find_formatter()


def formatted(text, path):
    return subprocess.run([FORMATTER, "--assume-filename=" + path], input=text,
                          capture_output=True, text=True, check=True).stdout


def without_strings(line):
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    return re.sub(r"'(\\.|[^'\\])'", "''", line)


def code_of(line):
    """The line without its comment; empty for a comment line."""
    body = line.strip()
    if body.startswith(("//", "/*", "*")):
        return ""
    return without_strings(body).split("//")[0].rstrip()


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def is_comment(line):
    body = line.strip()
    return body.startswith(("//", "/**", "*")) or body.endswith("*/")


def is_table_line(line):
    """A line laid out by hand: set off into columns, or several statements or rows in one."""
    code = code_of(line)
    if not code:
        return False
    return bool(re.search(r"\S {2,}//", without_strings(line.strip()))      # a comment in a column
                or re.search(r"\S  +\S", code)                              # a column of code
                or (code.count(";") >= 2 and not code.startswith("for"))    # statements side by side
                or re.search(r"\}\s*,\s*\{", code))                         # rows side by side


def is_one_line_definition(line):
    code = code_of(line)
    return bool(code) and bool(re.search(r"\{.*\}\s*;?$", code)) and not code.startswith(("if", "for", "while", "return"))


def has_trailing_comment(line):
    return bool(code_of(line)) and "//" in without_strings(line.strip())


def squeezed(lines):
    return re.sub(r"\s+", "", "".join(lines))


def statement_end(lines, start):
    """The last line of the statement that starts at `start` (parentheses balanced, then ';')."""
    depth = 0
    for n in range(start, len(lines)):
        code = without_strings(lines[n]).split("//")[0]
        depth += code.count("(") - code.count(")")
        if depth <= 0 and code.rstrip().endswith(";"):
            return n
    return len(lines) - 1


def enclosing_switch(lines, k):
    """The line of the `switch` whose body holds line k, if any."""
    for n in range(k - 1, -1, -1):
        if lines[n].strip() == "{" and indent_of(lines[n]) < indent_of(lines[k]):
            if n > 0 and re.match(r"\s*switch\s*\(", lines[n - 1]):
                return n - 1
            if indent_of(lines[n]) < indent_of(lines[k]) - 8:
                return None
    return None


def tables_to_fence(original, result):
    import difflib

    fence = [False] * len(original)
    matcher = difflib.SequenceMatcher(a=original, b=result, autojunk=False)

    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            continue

        hunk = original[i1:i2]
        only_white_space = hunk and squeezed(hunk) == squeezed(result[j1:j2])
        joined_up = len(hunk) >= 3 and (j2 - j1) < len(hunk) and any(len(line) > 160 for line in result[j1:j2])

        if only_white_space and (joined_up or any(is_table_line(line) for line in hunk)):
            for k in range(i1, i2):
                fence[k] = True

        # A table of test rows is fenced whole, from the macro's name to its end.
        for k in range(i1, i2):
            top = k
            while top >= 0 and not original[top].startswith("INSTANTIATE_TEST_SUITE_P") \
                    and (top == k or not original[top].rstrip().endswith(";")):
                top -= 1
            if top >= 0 and original[top].startswith("INSTANTIATE_TEST_SUITE_P") and statement_end(original, top) >= k:
                for n in range(top, statement_end(original, top) + 1):
                    fence[n] = True

    # Grow each fence over the rest of its table: neighbours of the same indentation and kind.
    grown = True
    while grown:
        grown = False
        for k in range(len(original)):
            if not fence[k]:
                continue
            for n in (k - 1, k + 1):
                if 0 <= n < len(original) and not fence[n] and indent_of(original[n]) == indent_of(original[k]) \
                        and (is_table_line(original[n])
                             or (is_one_line_definition(original[n]) and is_one_line_definition(original[k]))
                             or (has_trailing_comment(original[n]) and has_trailing_comment(original[k]))):
                    fence[n] = True
                    grown = True

    # A table inside a switch fences the whole switch.
    for k in range(len(original)):
        if fence[k]:
            top = enclosing_switch(original, k)
            if top is None:
                continue
            bottom = top + 2
            while bottom < len(original) and not (original[bottom].strip() == "}" and indent_of(original[bottom]) == indent_of(original[top])):
                bottom += 1
            for n in range(top, min(bottom, len(original) - 1) + 1):
                fence[n] = True

    regions = []
    k = 0
    while k < len(original):
        if fence[k]:
            start = k
            while k < len(original) and fence[k]:
                k += 1
            regions.append([start, k])
        else:
            k += 1

    # One fence over neighbouring tables that only blank lines, comments or a couple of
    # declarations keep apart; a table's leading comment goes inside its fence.
    merged = []
    for region in regions:
        if merged:
            gap = original[merged[-1][1]:region[0]]
            declarations = [g for g in gap if code_of(g).endswith(";") and indent_of(g) == indent_of(original[region[0]])]
            if len(gap) <= 8 and len(declarations) <= 2 \
                    and all(not g.strip() or is_comment(g) or g in declarations for g in gap) \
                    and indent_of(original[region[0]]) == indent_of(original[merged[-1][0]]):
                merged[-1][1] = region[1]
                continue
        merged.append(region)

    for region in merged:
        while region[0] > 0 and original[region[0] - 1].strip() and is_comment(original[region[0] - 1]):
            region[0] -= 1

    return merged


def format_file(path):
    text = open(path, encoding="utf-8").read()
    original = text.split("\n")
    regions = tables_to_fence(original, formatted(text, path).split("\n"))

    lines = []
    position = 0
    for start, end in regions:
        lines += original[position:start]
        indent = " " * indent_of(original[start])
        lines += [indent + "// clang-format off"] + original[start:end] + [indent + "// clang-format on"]
        position = end
    lines += original[position:]

    new_text = formatted("\n".join(lines), path)
    if new_text != text:
        open(path, "w", encoding="utf-8").write(new_text)
        return True
    return False


def main(paths):
    if not paths:
        print(__doc__.strip())
        return 2

    # A second pass settles what the first one's fences moved.
    for _ in range(3):
        changed = [path for path in paths if format_file(path)]
        for path in changed:
            print("formatted", path)
        if not changed:
            break
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
