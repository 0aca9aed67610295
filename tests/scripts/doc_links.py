#!/usr/bin/env python3
"""doc_links.py SOURCE_DIR: every relative link and image in the project's
Markdown files names a file that is there and, after a #, a heading of it
(GitHub's anchors: lower case, punctuation dropped, spaces as hyphens).
Links inside code blocks are text, not links."""
import os
import re
import sys

SKIPPED = {".git", "node_modules"}


def markdown_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [s for s in subfolders if s not in SKIPPED and not s.startswith("build")]
        for name in files:
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def anchors(path):
    with open(path, encoding="utf-8") as text:
        headings = re.findall(r"^#+ (.*)$", re.sub(r"```.*?```", "", text.read(), flags=re.S), flags=re.M)
    return {re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-") for heading in headings}


def broken_links(path):
    with open(path, encoding="utf-8") as text:
        prose = re.sub(r"```.*?```", "", text.read(), flags=re.S)
    for match in re.finditer(r"\]\(([^)\s]+)\)|src=\"([^\"]+)\"", prose):
        link = match.group(1) or match.group(2)
        if re.match(r"[a-z]+:", link):
            continue
        target, _, heading = link.partition("#")
        target = os.path.normpath(os.path.join(os.path.dirname(path), target)) if target else path
        if not os.path.exists(target):
            yield f"{link}: no such file"
        elif heading and target.endswith(".md") and heading not in anchors(target):
            yield f"{link}: no such heading"


def main():
    root = sys.argv[1]
    failures = [f"{os.path.relpath(path, root)}: {why}" for path in markdown_files(root) for why in broken_links(path)]
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
