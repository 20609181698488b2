#!/usr/bin/env python3
"""Makes the one file of the page: the template with its style, its script,
the worker (the engine's code, then worker.js) and README.TXT's account of
pocketbook numbers written in, and a Content-Security-Policy that allows
exactly those and no connection.

The engine is the npm package's ES module. A module worker cannot start from
a page opened from disk, so the worker is a classic script: the engine's code
without its one export, which names createEngine for worker.js.

    assemble_page.py TEMPLATE CSS SCRIPT WORKER ENGINE README OUT
"""
import base64
import hashlib
import html
import os
import sys

POCKETBOOK_HEADING = "POCKETBOOK NUMBERS"


def digest(text: str) -> str:
    """The policy's source expression for an inline text."""
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def is_underline(line: str) -> bool:
    """Whether line underlines a heading of README.TXT."""
    return len(line) > 0 and set(line) <= {"-", "="}


def pocketbook_section(readme: str) -> str:
    """README.TXT's section on pocketbook numbers, its paragraphs as HTML."""
    lines = readme.splitlines()
    if POCKETBOOK_HEADING not in lines:
        sys.exit(f"assemble_page.py: README.TXT has no section {POCKETBOOK_HEADING!r}")
    paragraphs: list[str] = []
    words: list[str] = []
    k = lines.index(POCKETBOOK_HEADING) + 2
    while k < len(lines) and not (k + 1 < len(lines) and is_underline(lines[k + 1])):
        if lines[k].strip():
            words.append(lines[k].strip())
        elif words:
            paragraphs.append(" ".join(words))
            words = []
        k += 1
    if words:
        paragraphs.append(" ".join(words))
    return "\n".join(f"<p>{html.escape(p)}</p>" for p in paragraphs)


def main() -> None:
    """Writes OUT from the sources named on the command line."""
    template, css, script, worker, engine, readme, out = sys.argv[1:8]
    read = lambda path: open(path, encoding="utf-8").read()
    style_text, script_text = read(css), read(script)
    export = "export default createEngine;"
    engine_text = read(engine).rstrip()
    if not engine_text.endswith(export) or engine_text.count("export ") != 1:
        sys.exit(f"assemble_page.py: the engine does not end in its one export, {export!r}")
    worker_text = engine_text[: -len(export)] + "\n" + read(worker)
    for name, text in (("style", style_text), ("script", script_text), ("worker", worker_text)):
        if "</script" in text.lower() or "</style" in text.lower():
            sys.exit(f"assemble_page.py: the {name} would end its element early")
    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script_text)} 'wasm-unsafe-eval'",
        "worker-src blob:",
        f"style-src {digest(style_text)}",
        "img-src 'none'",
        "connect-src 'none'",
        "form-action 'none'",
        "base-uri 'none'",
    ])
    page = read(template)
    for key, value in (("@CSP@", policy), ("@CSS@", style_text), ("@POCKETBOOK@", pocketbook_section(read(readme))),
                       ("@WORKER@", worker_text), ("@SCRIPT@", script_text)):
        page = page.replace(key, value, 1)
    # Written whole under another name, then put in place.
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
