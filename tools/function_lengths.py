#!/usr/bin/env python3
"""Lists the functions of the C++ sources that are longer than a limit.

    tools/function_lengths.py [--limit N] [--check] [DIR ...]   (default src)

A function's length is the lines from its body's opening brace to its
closing one; lambdas and local classes count towards the function that holds
them. The reading is lexical (comments, strings and character literals are
blanked first), which is enough for this codebase's layout.

With --check, the functions named in DEVELOPERS.md's list "Long flat
functions" (one "- `Name` (path) ..." line each) are allowed; any other
function over the limit makes the exit status 1.
"""
import argparse
import os
import re
import sys

SCOPE_WORDS = re.compile(r'\b(namespace|class|struct|union|enum|extern\s+"C")\b')


def blank(text):
    """The text with comments and literals replaced by spaces, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ')' + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum():
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(' ' * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def long_functions(path, limit):
    text = blank(open(path, encoding='utf-8', errors='replace').read())
    stack = []  # (kind, line, head) per open brace
    head_start = 0  # where the text before the next brace began
    line = 1
    found = []
    for i, c in enumerate(text):
        if c == '\n':
            line += 1
        elif c in ';':
            head_start = i + 1
        elif c == '{':
            head = text[head_start:i]
            in_function = any(kind == 'function' for kind, _, _ in stack)
            if in_function:
                kind = 'block'
            elif SCOPE_WORDS.search(head) and ')' not in head.split('(')[0]:
                kind = 'scope'
            elif ')' in head:
                kind = 'function'
            else:
                kind = 'block'
            stack.append((kind, line, ' '.join(head.split())))
            head_start = i + 1
        elif c == '}':
            if stack:
                kind, start, head = stack.pop()
                if kind == 'function' and line - start + 1 > limit:
                    name = re.findall(r'([~\w:]+)\s*\(', head)
                    found.append((line - start + 1, start, name[0] if name else head[:60]))
            head_start = i + 1
    return found


def allowed_names(developers_md):
    names = set()
    try:
        text = open(developers_md, encoding='utf-8').read()
    except OSError:
        return names
    m = re.search(r'^#+ Long flat functions\s*$(.*?)(?=^#|\Z)', text, re.M | re.S)
    if m:
        names.update(re.findall(r'^- `([^`]+)`', m.group(1), re.M))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--limit', type=int, default=150)
    parser.add_argument('--check', action='store_true')
    parser.add_argument('dirs', nargs='*', default=['src'])
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    allowed = allowed_names(os.path.join(root, 'DEVELOPERS.md')) if args.check else set()
    bad = 0
    for top in args.dirs:
        for folder, _, files in os.walk(top):
            for f in sorted(files):
                if not f.endswith(('.cpp', '.h', '.inc')):
                    continue
                path = os.path.join(folder, f)
                for length, start, name in long_functions(path, args.limit):
                    short = name.split('::')[-1]
                    ok = name in allowed or short in allowed
                    print(f"{length:5d} {path}:{start} {name}{'  (flat, listed)' if ok else ''}")
                    bad += not ok
    if args.check and bad:
        print(f"{bad} function(s) over {args.limit} lines not listed in DEVELOPERS.md", file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
